/*
 * Starts a program with posix_spawn, with its standard output and error sent into fresh pipes
 * whose read ends go to the caller. UniqueFd owns each descriptor. ChildProcess records whether
 * the child has been reaped, so that poll, kill_and_wait and the destructor wait for it at most
 * once between them.
 */
#include "core/child_process.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ; // NOLINT(readability-redundant-declaration): POSIX global

namespace tidewell::shell {

// A self-move does nothing. Otherwise the current descriptor is closed before the other's is
// taken, and the other is left at -1.
UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

UniqueFd::~UniqueFd() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

namespace {

struct Pipe {
    UniqueFd read;
    UniqueFd write;
};

Result<Pipe> make_pipe() {
    int fds[2] = {-1, -1}; // NOLINT(modernize-avoid-c-arrays)
    // O_CLOEXEC keeps the pipe ends out of the child. The dup2 actions below give the child
    // descriptors 1 and 2 without that flag.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return make_error(std::strerror(errno)); // NOLINT(concurrency-mt-unsafe)
    }
    return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&m_actions); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&m_actions); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &m_actions; }

private:
    posix_spawn_file_actions_t m_actions{};
};

} // namespace

Result<ChildProcess::Spawned> ChildProcess::spawn(const std::filesystem::path& program,
                                                  const std::vector<std::string>& args) {
    auto out = make_pipe();
    auto err = make_pipe();
    if (!out || !err) {
        // Reports the first pipe that failed.
        return make_error(out ? err.error() : out.error());
    }
    SpawnActions actions;
    // The parent's write ends close when out and err leave scope at return, so the caller's reads
    // see end-of-file once the child exits.
    posix_spawn_file_actions_adddup2(actions.get(), out.value().write.get(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(actions.get(), err.value().write.get(), STDERR_FILENO);

    const std::string program_text = program.string();
    // argv[0] is the program path. argv points into argv_text, which must outlive the posix_spawn
    // call.
    std::vector<std::string> argv_text{program_text};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(argv_text.size() + 1);
    for (auto& arg : argv_text) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    pid_t pid = -1;
    // The child inherits this process's environment and standard input. posix_spawn returns the
    // error number itself instead of setting errno.
    const int rc =
        ::posix_spawn(&pid, program_text.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (rc != 0) {
        return make_error(std::strerror(rc)); // NOLINT(concurrency-mt-unsafe)
    }
    return Spawned{ChildProcess(pid), std::move(out.value().read), std::move(err.value().read)};
}

// The moved-from object gets pid -1, so its destructor and kill_and_wait do nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_reaped(other.m_reaped) {}

ChildProcess::~ChildProcess() {
    if (m_pid > 0 && !m_reaped) {
        // A detached thread waits for the child so that no zombie is left, without blocking the
        // destroying thread.
        std::thread([pid = m_pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
}

ChildProcess::State ChildProcess::poll() {
    if (m_reaped) {
        return State::Exited;
    }
    int status = 0;
    // WNOHANG returns 0 while the child runs. Any other failure gives Unknown, and the exit status
    // is not kept.
    const pid_t rc = ::waitpid(m_pid, &status, WNOHANG);
    if (rc == 0) {
        return State::Running;
    }
    if (rc == m_pid) {
        m_reaped = true;
        return State::Exited;
    }
    return State::Unknown;
}

void ChildProcess::kill_and_wait() {
    if (m_pid <= 0 || m_reaped) {
        return;
    }
    ::kill(m_pid, SIGKILL);
    // The wait is retried only on EINTR. The child counts as reaped after any other outcome too,
    // so it is never waited for twice.
    while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    m_reaped = true;
}

} // namespace tidewell::shell
