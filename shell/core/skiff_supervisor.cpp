/*
 * Starts and watches the Skiff child process and reports its state. start and restart both run
 * start_locked under m_start_mutex: it creates the workspace, reuses a server already healthy on
 * the port, or else finds the runtime and script, spawns the child, relays its output on detached
 * threads and probes until healthy or out of tries. The child, the port and the last error each
 * have their own mutex, so status can read them while a start runs.
 */
#include "core/skiff_supervisor.hpp"

#include "core/text.hpp"

#include <arpa/inet.h>
#include <array>
#include <boost/json.hpp>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <string_view>
#include <sys/socket.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace tidewell::shell {

namespace fs = std::filesystem;

namespace {

// Connection: close asks the server to end the connection after answering; only one read is made
// anyway.
constexpr std::string_view probe_request =
    "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
constexpr std::size_t probe_read_limit = 512;
constexpr std::size_t reader_buffer_size = 8192;

constexpr std::string_view runtime_missing =
    "Node runtime not found in app bundle. Reinstall Tidewell desktop.";
constexpr std::string_view script_missing =
    "Skiff MCP server script not found. Run: npm run skiff:build";
constexpr std::string_view not_ready = "Skiff started but HTTP bridge did not become ready.";

// symlink_status does not follow links, so a dangling symlink still counts as present; any error
// reading the entry counts as absent.
bool entry_exists(const fs::path& path) {
    std::error_code ec;
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found && !ec;
}

// Splits milliseconds into seconds and microseconds: 2500 ms becomes {2, 500000}.
timeval to_timeval(std::chrono::milliseconds limit) {
    return timeval{static_cast<time_t>(limit.count() / 1000),
                   static_cast<suseconds_t>((limit.count() % 1000) * 1000)};
}

// The socket is non-blocking, so connect usually returns EINPROGRESS; polling for writability
// bounds the wait by limit, and SO_ERROR then tells whether the connection actually succeeded.
bool connect_with_limit(int fd, std::uint16_t port, std::chrono::milliseconds limit) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the socket API's own cast
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd waiting{fd, POLLOUT, 0};
    if (::poll(&waiting, 1, static_cast<int>(limit.count())) != 1) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Relays one output stream of the child to the log, line by line.
void relay_lines(UniqueFd stream, const std::string& prefix, const LogSink& log) {
    std::array<char, reader_buffer_size> buffer{};
    std::string pending;
    const auto emit = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // A line that is not valid UTF-8 is dropped rather than logged.
        if (text::is_valid_utf8(line)) {
            log(prefix + std::string(line));
        }
    };
    // Reads until end of stream or a hard error, retrying reads interrupted by a signal.
    for (;;) {
        const ssize_t n = ::read(stream.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending.append(buffer.data(), static_cast<std::size_t>(n));
        // Emits every complete line and keeps the unfinished tail for the next read: with pending
        // "a\nb", "a" is logged and "b" is kept.
        std::size_t start = 0;
        for (auto end = pending.find('\n'); end != std::string::npos;
             end = pending.find('\n', start)) {
            emit(std::string_view(pending).substr(start, end - start));
            start = end + 1;
        }
        pending.erase(0, start);
    }
    // Output that ends without a newline is still logged once the stream closes.
    if (!pending.empty()) {
        emit(pending);
    }
}

} // namespace

boost::json::value SkiffStatus::to_json() const {
    boost::json::object out;
    out["workspace_root"] = workspace_root;
    // An absent port or error becomes JSON null, so the page always sees all four keys.
    out["http_port"] = http_port ? boost::json::value(*http_port) : boost::json::value(nullptr);
    out["running"] = running;
    out["last_error"] = last_error ? boost::json::value(*last_error) : boost::json::value(nullptr);
    return out;
}

ProbeResult probe_skiff(std::uint16_t port, std::chrono::milliseconds connect_limit,
                        std::chrono::milliseconds send_read_limit) {
    const UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid() || !connect_with_limit(socket.get(), port, connect_limit)) {
        return ProbeResult::ConnectFailed;
    }
    // Back to blocking, with limits on every send and read so that a listener
    // that accepts and never answers cannot hold the probe.
    const int flags = ::fcntl(socket.get(), F_GETFL);
    ::fcntl(socket.get(), F_SETFL, flags & ~O_NONBLOCK);
    const timeval limit = to_timeval(send_read_limit);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);

    std::string_view unsent = probe_request;
    while (!unsent.empty()) {
        // MSG_NOSIGNAL makes a peer that has closed produce an error instead of a SIGPIPE that
        // would end the process; a partial send loops with the rest.
        const ssize_t n = ::send(socket.get(), unsent.data(), unsent.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return ProbeResult::WriteFailed;
        }
        unsent.remove_prefix(static_cast<std::size_t>(n));
    }

    // Only one recv is made, so the status code and "ok" must both be in what that call returns,
    // at most 512 bytes; a closed connection (0 bytes) gives an empty answer and so Unhealthy.
    std::array<char, probe_read_limit> reply{};
    ssize_t n = -1;
    do {
        n = ::recv(socket.get(), reply.data(), reply.size(), 0);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        return ProbeResult::ReadFailed;
    }
    const std::string answer = text::to_display_text(std::string_view(reply.data(), n));
    // Both substrings may appear anywhere and the match is case-sensitive: "HTTP/1.1 200 OK" with
    // body {"status":"ok"} passes, while the same status line with body "OK" alone does not.
    const bool healthy =
        answer.find("200") != std::string::npos && answer.find("ok") != std::string::npos;
    return healthy ? ProbeResult::Healthy : ProbeResult::Unhealthy;
}

std::optional<fs::path> find_runtime(const SkiffSettings& settings) {
    std::vector<fs::path> candidates;
    if (settings.resources_dir) {
        candidates.push_back(*settings.resources_dir / settings.bundled_runtime);
    }
    candidates.insert(candidates.end(), settings.fixed_runtimes.begin(),
                      settings.fixed_runtimes.end());
    // PATH is split on ':'; an empty entry yields the relative path "node", so "/a::/b" gives
    // /a/node, node, /b/node.
    if (settings.path_env) {
        std::string_view rest = *settings.path_env;
        for (;;) {
            const auto colon = rest.find(':');
            candidates.push_back(fs::path(rest.substr(0, colon)) / "node");
            if (colon == std::string_view::npos) {
                break;
            }
            rest.remove_prefix(colon + 1);
        }
    }
    // The first candidate that exists is returned; whether it can be executed is not checked here.
    for (const auto& candidate : candidates) {
        if (entry_exists(candidate)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<fs::path> find_skiff_script(const std::optional<fs::path>& resources_dir) {
    if (!resources_dir) {
        return std::nullopt;
    }
    for (const char* name : {"skiff/skiff-http.cjs", "skiff/index.js"}) {
        if (entry_exists(*resources_dir / name)) {
            return *resources_dir / name;
        }
    }
    return std::nullopt;
}

SkiffSupervisor::SkiffSupervisor(SkiffSettings settings) : m_settings(std::move(settings)) {}

void SkiffSupervisor::log(const std::string& line) const {
    if (m_settings.log) {
        m_settings.log(line);
    }
}

void SkiffSupervisor::set_port(std::optional<std::uint16_t> port) {
    const std::scoped_lock lock(m_port_mutex);
    m_port = port;
}

void SkiffSupervisor::set_last_error(std::optional<std::string> error) {
    const std::scoped_lock lock(m_error_mutex);
    m_last_error = std::move(error);
}

void SkiffSupervisor::start_in_background() {
    // Holding shared_from_this keeps the supervisor alive until the thread ends, which requires
    // the supervisor to be owned by a std::shared_ptr.
    std::thread([self = shared_from_this()] {
        auto started = self->start();
        if (started) {
            self->log("[tidewell] Skiff ready on :" + std::to_string(started.value()));
            return;
        }
        self->log("[tidewell] Skiff start warning: " + started.error());
        self->set_last_error(started.error());
    }).detach();
}

Result<std::uint16_t> SkiffSupervisor::start() {
    // start_locked assumes m_start_mutex is held, which lets restart keep it across stop and
    // start.
    const std::scoped_lock serialised(m_start_mutex);
    return start_locked();
}

Result<std::uint16_t> SkiffSupervisor::start_locked() {
    const auto& s = m_settings;
    std::error_code ec;
    // With an error_code an existing directory is not an error; only a failed creation stops the
    // start.
    fs::create_directories(s.workspace_root, ec); // mode 0777, so the umask decides
    if (ec) {
        return make_error(ec.message());
    }

    // A server already healthy on the port is reused without spawning, and m_child is left as it
    // was.
    if (probe_skiff(s.port, s.connect_limit, s.send_read_limit) == ProbeResult::Healthy) {
        set_port(s.port);
        set_last_error(std::nullopt);
        log("[tidewell] Reusing existing Skiff on :" + std::to_string(s.port));
        return s.port;
    }

    const auto runtime = find_runtime(s);
    if (!runtime) {
        return make_error(std::string(runtime_missing));
    }
    const auto script = find_skiff_script(s.resources_dir);
    if (!script) {
        return make_error(std::string(script_missing));
    }

    auto spawned =
        ChildProcess::spawn(*runtime, {script->string(), "--workspace", s.workspace_root.string(),
                                       "--http-port", std::to_string(s.port)});
    if (!spawned) {
        return make_error("Failed to spawn Skiff with " + runtime->string() + ": " +
                          spawned.error());
    }
    auto& child = spawned.value();
    // The relay threads always run, draining the child's pipes even when no log sink is set.
    const LogSink sink = s.log ? s.log : LogSink([](std::string_view) {});
    std::thread(relay_lines, std::move(child.stdout_pipe), "[skiff] ", sink).detach();
    std::thread(relay_lines, std::move(child.stderr_pipe), "[skiff:err] ", sink).detach();
    {
        // A child still held here is released, not stopped.
        const std::scoped_lock lock(m_child_mutex);
        m_child.reset();
        m_child.emplace(std::move(child.process));
    }

    // Each try first sleeps readiness_pause; with the defaults, 20 tries × 250 ms give about 5 s
    // of pauses before giving up, and a child that never becomes healthy stays in m_child.
    for (int attempt = 1; attempt <= s.readiness_probes; ++attempt) {
        std::this_thread::sleep_for(s.readiness_pause);
        if (probe_skiff(s.port, s.connect_limit, s.send_read_limit) == ProbeResult::Healthy) {
            set_port(s.port);
            set_last_error(std::nullopt);
            return s.port;
        }
        log("[tidewell] waiting for Skiff health (" + std::to_string(attempt) + "/" +
            std::to_string(s.readiness_probes) + ")");
    }
    return make_error(std::string(not_ready));
}

void SkiffSupervisor::stop() {
    std::optional<ChildProcess> child;
    {
        const std::scoped_lock lock(m_child_mutex);
        // The child is moved out under the lock and killed outside it, so status() is not blocked
        // while the process is waited for.
        if (m_child) {
            child.emplace(std::move(*m_child));
            m_child.reset();
        }
    }
    if (child) {
        child->kill_and_wait();
    }
}

SkiffStatus SkiffSupervisor::restart() {
    {
        // Holding the start lock across stop and start_locked keeps a background start from
        // slipping in between.
        const std::scoped_lock serialised(m_start_mutex);
        stop();
        // Status reports no port until the new start succeeds; a server that was reused rather
        // than spawned is not in m_child, so stop leaves it and start_locked finds it healthy and
        // reuses it.
        set_port(std::nullopt);
        auto started = start_locked();
        if (started) {
            log("[tidewell] Skiff ready on :" + std::to_string(started.value()));
        } else {
            log("[tidewell] Skiff restart warning: " + started.error());
            set_last_error(started.error());
        }
    }
    return status();
}

SkiffStatus SkiffSupervisor::status() {
    SkiffStatus status;
    {
        const std::scoped_lock lock(m_child_mutex);
        if (m_child) {
            // An exited child is dropped so later calls report not running; Unknown keeps the
            // child but reports running as false.
            switch (m_child->poll()) {
            case ChildProcess::State::Running:
                status.running = true;
                break;
            case ChildProcess::State::Exited:
                m_child.reset();
                break;
            case ChildProcess::State::Unknown:
                break;
            }
        }
    }
    // Each field is read under its own lock, so the fields are not one atomic snapshot when a
    // start runs at the same time.
    status.workspace_root = text::to_display_text(m_settings.workspace_root.string());
    {
        const std::scoped_lock lock(m_port_mutex);
        status.http_port = m_port;
    }
    {
        const std::scoped_lock lock(m_error_mutex);
        status.last_error = m_last_error;
    }
    return status;
}

} // namespace tidewell::shell
