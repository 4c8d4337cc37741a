// The Skiff supervisor against real processes and sockets: a stand-in Skiff
// script run by the real Node runtime, and small TCP listeners for the probe.
#include "core/skiff_supervisor.hpp"
#include "test_folder.hpp"

#include <arpa/inet.h>
#include <atomic>
#include <boost/json.hpp>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tw = tidewell::shell;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tw::testing::TestFolder;
using tw::testing::write_file;

namespace {

// The exact request the probe must send; every probe case compares what the server recorded
// against it, so any change to path, headers or line ends fails those tests.
constexpr std::string_view probe_request =
    "GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";

// A listener on an ephemeral loopback port.
class Listener {
public:
    // SOCK_CLOEXEC closes this descriptor across exec, so children spawned during the same run do
    // not inherit the listening socket.
    Listener() : m_fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        // Value-initialisation leaves sin_port at zero, so bind asks the kernel for any free
        // loopback port, which getsockname reads back below.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int yes = 1;
        ::setsockopt(m_fd.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        // EXPECT rather than ASSERT: a failed bind records a test failure but construction carries
        // on.
        EXPECT_EQ(::bind(m_fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(m_fd.get(), 8), 0);
        socklen_t length = sizeof address;
        ::getsockname(m_fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
        // getsockname returns the port in network byte order, hence ntohs.
        m_port = ntohs(address.sin_port);
    }
    [[nodiscard]] std::uint16_t port() const { return m_port; }
    [[nodiscard]] int fd() const { return m_fd.get(); }

private:
    tw::UniqueFd m_fd;
    std::uint16_t m_port = 0;
};

// A port that nothing listens on (taken from the kernel, then released).
std::uint16_t free_port() {
    // The temporary Listener is destroyed at the end of this statement, so the returned port had a
    // listener only briefly; tests use it where they expect ConnectFailed or need a port the child
    // can bind.
    return Listener().port();
}

// Answers each connection with `reply` (or keeps it open, unanswered, when
// `reply` is empty and `hold` is set), recording what the client sent.
class FakeHealthServer {
public:
    // The thread is assigned in the body, after every member including m_listener is initialised,
    // so serve always finds a bound, listening socket.
    FakeHealthServer(std::string reply, bool hold = false)
        : m_reply(std::move(reply)), m_hold(hold) {
        m_thread = std::thread([this] { serve(); });
    }
    FakeHealthServer(const FakeHealthServer&) = delete;
    FakeHealthServer& operator=(const FakeHealthServer&) = delete;
    // Order matters: m_stop is set first, then shutdown makes the blocking accept in serve return
    // an invalid descriptor, so serve returns and join can finish instead of waiting forever.
    ~FakeHealthServer() {
        m_stop = true;
        ::shutdown(m_listener.fd(), SHUT_RDWR);
        m_thread.join();
    }
    [[nodiscard]] std::uint16_t port() const { return m_listener.port(); }
    // Returns a copy taken under the lock, because serve writes m_received from its own thread.
    [[nodiscard]] std::string received() {
        const std::scoped_lock lock(m_mutex);
        return m_received;
    }

private:
    // Each pass accepts one client, takes a single recv of at most 256 bytes, records it, then
    // holds or answers the client; an empty reply sends nothing and the client is closed at the
    // end of the pass, which is the "closed without a word" case.
    void serve() {
        // Held clients stay open and unanswered until serve returns and this vector is destroyed,
        // so a probe on them sees neither data nor a close.
        std::vector<tw::UniqueFd> held;
        while (!m_stop) {
            tw::UniqueFd client(::accept(m_listener.fd(), nullptr, nullptr));
            // Accept fails once the destructor shuts the socket down, ending the loop.
            if (!client.valid()) {
                return;
            }
            std::array<char, 256> buffer{};
            const ssize_t n = ::recv(client.get(), buffer.data(), buffer.size(), 0);
            {
                const std::scoped_lock lock(m_mutex);
                // A failed or empty read records an empty string; each connection overwrites the
                // last, so received() reports only the latest request.
                m_received.assign(buffer.data(), n > 0 ? static_cast<std::size_t>(n) : 0);
            }
            if (m_hold) {
                held.push_back(std::move(client));
                continue;
            }
            ::send(client.get(), m_reply.data(), m_reply.size(), MSG_NOSIGNAL);
        }
    }

    Listener m_listener;
    std::string m_reply;
    bool m_hold;
    // Atomic because the destructor writes it from the test thread while serve reads it.
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_received;
    std::thread m_thread;
};

TEST(ProbeSkiff, TellsHealthyFromEveryOtherAnswer) {
    struct Case {
        const char* name;
        std::string reply;
        tw::ProbeResult expected;
    };
    // Per these cases Healthy takes a 200 status and a JSON body with an "ok" key, whatever its
    // value; a 200 with no body, a 503 with a good body, or a bare close are all Unhealthy.
    const std::vector<Case> cases = {
        {"200 with ok true",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"ok\":true}",
         tw::ProbeResult::Healthy},
        {"200 with ok false counts, the key holds \"ok\"",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"ok\":false}",
         tw::ProbeResult::Healthy},
        {"headers only", "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n",
         tw::ProbeResult::Unhealthy},
        {"503 with ok true", "HTTP/1.1 503 Service Unavailable\r\n\r\n{\"ok\":true}",
         tw::ProbeResult::Unhealthy},
        {"closed without a word", "", tw::ProbeResult::Unhealthy},
    };
    for (const auto& c : cases) {
        // A new server per case, so received() reflects only this case's probe.
        FakeHealthServer server(c.reply);
        EXPECT_EQ(tw::probe_skiff(server.port(), 200ms, 1000ms), c.expected) << c.name;
        EXPECT_EQ(server.received(), probe_request) << c.name;
    }
}

TEST(ProbeSkiff, GivesUpOnNothingListeningAndOnAListenerThatNeverAnswers) {
    // Nothing accepts on this port, so the connection itself fails, which the probe reports as
    // ConnectFailed rather than ReadFailed.
    EXPECT_EQ(tw::probe_skiff(free_port(), 200ms, 1000ms), tw::ProbeResult::ConnectFailed);
    FakeHealthServer mute("", /*hold=*/true);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(tw::probe_skiff(mute.port(), 200ms, 300ms), tw::ProbeResult::ReadFailed);
    // The 5 s bound checks the probe gives up by its own limits instead of waiting on the held
    // connection until the server is destroyed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
}

class LookupTest : public ::testing::Test {
protected:
    // Creates an empty file, parents included, and returns its path; an empty file is enough for
    // the lookups to pick it.
    fs::path make(const std::string& relative) {
        write_file(m_folder.path() / relative, "");
        return m_folder.path() / relative;
    }
    TestFolder m_folder;
};

TEST_F(LookupTest, RuntimeIsTheBundledOneThenTheFixedPathsThenPath) {
    const fs::path base = m_folder.path();
    tw::SkiffSettings settings;
    settings.resources_dir = base / "resources";
    // The bundled runtime is relative and is looked up under resources_dir, as the last
    // expectation before the reset shows.
    settings.bundled_runtime = "binaries/node-test";
    settings.fixed_runtimes = {base / "fixed1/node", base / "fixed2/node"};
    // The doubled colon leaves an empty PATH entry between p1 and p2; the lookup still reaches p2
    // past it.
    settings.path_env = (base / "p1").string() + "::" + (base / "p2").string();

    // Each make below adds a candidate of higher priority, so each expectation sees the new
    // winner: PATH in order, then fixed paths in order, then the bundled one.
    EXPECT_EQ(tw::find_runtime(settings), std::nullopt);
    make("p2/node");
    EXPECT_EQ(tw::find_runtime(settings), base / "p2/node");
    make("p1/node");
    EXPECT_EQ(tw::find_runtime(settings), base / "p1/node");
    make("fixed2/node");
    EXPECT_EQ(tw::find_runtime(settings), base / "fixed2/node");
    make("fixed1/node");
    EXPECT_EQ(tw::find_runtime(settings), base / "fixed1/node");
    make("resources/binaries/node-test");
    EXPECT_EQ(tw::find_runtime(settings), base / "resources/binaries/node-test");

    // Without a resources folder the bundled runtime is skipped.
    settings.resources_dir.reset();
    // With the bundled runtime skipped, the first fixed path wins again.
    EXPECT_EQ(tw::find_runtime(settings), base / "fixed1/node");

    // With PATH unset only the other candidates count.
    settings.fixed_runtimes.clear();
    settings.path_env.reset();
    // Files still exist under p1 and p2, but with PATH unset and no other candidates nothing is
    // found.
    EXPECT_EQ(tw::find_runtime(settings), std::nullopt);
}

// The built skiff-http.cjs wins over skiff/index.js when both exist; no resources folder means no
// script.
TEST_F(LookupTest, ScriptIsTheBuiltBundleThenIndexJs) {
    const fs::path resources = m_folder.path() / "resources";
    EXPECT_EQ(tw::find_skiff_script(resources), std::nullopt);
    make("resources/skiff/index.js");
    EXPECT_EQ(tw::find_skiff_script(resources), resources / "skiff/index.js");
    make("resources/skiff/skiff-http.cjs");
    EXPECT_EQ(tw::find_skiff_script(resources), resources / "skiff/skiff-http.cjs");
    EXPECT_EQ(tw::find_skiff_script(std::nullopt), std::nullopt);
}

// Collects log lines from any thread.
class LogCapture {
public:
    tw::LogSink sink() {
        // The lambda holds its own shared_ptr to State, so the sink stays usable from other
        // threads even after this LogCapture is gone.
        return [state = m_state](std::string_view line) {
            const std::scoped_lock lock(state->mutex);
            state->lines.emplace_back(line);
        };
    }
    [[nodiscard]] std::vector<std::string> lines() const {
        const std::scoped_lock lock(m_state->mutex);
        return m_state->lines;
    }
    // Waits up to a few seconds for a line to appear.
    bool wait_for(const std::string& line) const {
        // 100 tries 50 ms apart bound the wait at about five seconds.
        for (int i = 0; i < 100; ++i) {
            // Copies the lines under the lock and searches the copy, so writers are not blocked
            // during the search.
            const auto now = lines();
            if (std::find(now.begin(), now.end(), line) != now.end()) {
                return true;
            }
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

private:
    struct State {
        // Mutable so the const lines() can lock it.
        mutable std::mutex mutex;
        std::vector<std::string> lines;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

// Each test gets a resources folder holding a shell script that execs node from PATH, the fixture
// script copied in as the built bundle, and a behaviour.json that tests rewrite before starting to
// pick the mode.
class SupervisorTest : public ::testing::Test {
protected:
    SupervisorTest() {
        const fs::path resources = m_folder.path() / "resources";
        write_file(resources / "binaries/node-test", "#!/bin/sh\nexec node \"$@\"\n");
        // owner_all includes the execute bit; without it spawning fails as in the "cannot spawn"
        // case.
        fs::permissions(resources / "binaries/node-test", fs::perms::owner_all);
        fs::create_directories(resources / "skiff");
        fs::copy_file(fs::path(TIDEWELL_TEST_FIXTURES) / "fake-skiff.cjs",
                      resources / "skiff/skiff-http.cjs");
        behave(R"({"mode":"serve"})");
    }
    ~SupervisorTest() override {
        // Only the last supervisor made by supervisor() is still held here and passed to stop().
        if (m_supervisor) {
            m_supervisor->stop();
        }
    }

    void behave(const std::string& behaviour) {
        write_file(m_folder.path() / "resources/skiff/behaviour.json", behaviour);
    }

    tw::SkiffSettings settings() {
        tw::SkiffSettings s;
        s.workspace_root = m_folder.path() / "home/Tidewell-Workspace";
        s.resources_dir = m_folder.path() / "resources";
        s.bundled_runtime = "binaries/node-test";
        // With fixed paths cleared the runtime comes from the bundled script.
        s.fixed_runtimes.clear();
        s.port = m_port;
        s.readiness_pause = 100ms;
        // Readiness allows 60 probes with 100 ms pauses; the timeout test lowers the count to 3 to
        // fail quickly.
        s.readiness_probes = 60;
        s.send_read_limit = 500ms;
        s.log = m_log.sink();
        return s;
    }

    tw::SkiffSupervisor& supervisor(tw::SkiffSettings s) {
        // Replacing the pointer drops any earlier supervisor, as the case loops below do on each
        // pass.
        m_supervisor = std::make_shared<tw::SkiffSupervisor>(std::move(s));
        return *m_supervisor;
    }

    TestFolder m_folder;
    // Declared after m_folder, so it is initialised after it; a port free at fixture construction
    // for the child to bind.
    std::uint16_t m_port = free_port();
    LogCapture m_log;
    std::shared_ptr<tw::SkiffSupervisor> m_supervisor;
};

// args.json is written by the fixture script and records the arguments the child received.
TEST_F(SupervisorTest, StartsSkiffWithItsArgumentsRelaysItsOutputAndStopsIt) {
    auto& skiff = supervisor(settings());
    const auto started = skiff.start();
    ASSERT_TRUE(started.ok()) << started.error();
    EXPECT_EQ(started.value(), m_port);
    EXPECT_TRUE(fs::is_directory(m_folder.path() / "home/Tidewell-Workspace"));

    auto status = skiff.status();
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.http_port, m_port);
    EXPECT_EQ(status.last_error, std::nullopt);
    EXPECT_EQ(status.workspace_root, (m_folder.path() / "home/Tidewell-Workspace").string());

    std::ifstream args_file(m_folder.path() / "resources/skiff/args.json");
    const std::string args((std::istreambuf_iterator<char>(args_file)), {});
    EXPECT_EQ(boost::json::parse(args),
              boost::json::value_from(std::vector<std::string>{
                  "--workspace", (m_folder.path() / "home/Tidewell-Workspace").string(),
                  "--http-port", std::to_string(m_port)}));

    // Lines arrive without their line ends, each with its stream's prefix.
    EXPECT_TRUE(m_log.wait_for("[skiff] stdout line one"));
    // Output is relayed from the child's streams, so lines may arrive after start returns;
    // wait_for polls for them.
    EXPECT_TRUE(m_log.wait_for("[skiff] stdout line two"));
    EXPECT_TRUE(m_log.wait_for("[skiff:err] stderr line"));

    skiff.stop();
    status = skiff.status();
    EXPECT_FALSE(status.running);
    // stop clears running but leaves http_port at the last port.
    EXPECT_EQ(status.http_port, m_port); // a stop keeps the last port
    // ConnectFailed confirms the child no longer listens on the port.
    EXPECT_EQ(tw::probe_skiff(m_port, 200ms, 500ms), tw::ProbeResult::ConnectFailed);
}

TEST_F(SupervisorTest, ReadinessTimeoutLeavesTheChildRunningWithItsError) {
    // In silent mode the child runs but never answers the health probe, so all three probes fail.
    behave(R"({"mode":"silent"})");
    auto s = settings();
    s.readiness_probes = 3;
    auto& skiff = supervisor(s);
    const auto status = skiff.restart();
    EXPECT_TRUE(status.running);
    // On a readiness timeout running stays true while http_port stays empty and last_error carries
    // the warning.
    EXPECT_EQ(status.http_port, std::nullopt);
    EXPECT_EQ(status.last_error, "Skiff started but HTTP bridge did not become ready.");
    const auto lines = m_log.lines();
    for (const char* line :
         {"[tidewell] waiting for Skiff health (1/3)", "[tidewell] waiting for Skiff health (3/3)",
          "[tidewell] Skiff restart warning: Skiff started but HTTP bridge did not become "
          "ready."}) {
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
    }
}

TEST_F(SupervisorTest, AChildThatExitsIsSeenByTheNextStatus) {
    // The child exits 400 ms after starting; the 1500 ms sleep leaves margin, and status notices
    // the exit without any stop call.
    behave(R"({"mode":"serve","exitAfterMs":400})");
    auto& skiff = supervisor(settings());
    ASSERT_TRUE(skiff.start().ok());
    std::this_thread::sleep_for(1500ms);
    const auto status = skiff.status();
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.http_port, m_port);
}

TEST_F(SupervisorTest, RestartWithNothingRunningStartsAndAnswersWhenReady) {
    // The 300 ms delay makes the first readiness probes fail, so restart must keep probing until
    // healthy.
    behave(R"({"mode":"serve","delayMs":300})");
    auto& skiff = supervisor(settings());
    const auto status = skiff.restart();
    EXPECT_TRUE(status.running);
    EXPECT_EQ(status.http_port, m_port);
    EXPECT_EQ(status.last_error, std::nullopt);
    EXPECT_TRUE(m_log.wait_for("[tidewell] Skiff ready on :" + std::to_string(m_port)));
    EXPECT_EQ(tw::probe_skiff(m_port, 200ms, 500ms), tw::ProbeResult::Healthy);
}

TEST_F(SupervisorTest, ReusesAHealthySkiffAlreadyListening) {
    FakeHealthServer existing("HTTP/1.1 200 OK\r\n\r\n{\"ok\":true}");
    auto s = settings();
    s.port = existing.port();
    // With no resources folder no child could be spawned, so a ready status here can only come
    // from reusing the existing listener.
    s.resources_dir.reset(); // nothing could be started anyway
    auto& skiff = supervisor(s);
    skiff.start_in_background();
    ASSERT_TRUE(
        m_log.wait_for("[tidewell] Reusing existing Skiff on :" + std::to_string(existing.port())));
    ASSERT_TRUE(m_log.wait_for("[tidewell] Skiff ready on :" + std::to_string(existing.port())));
    const auto status = skiff.status();
    // Running is false because the supervisor owns no child; only the port is taken over.
    EXPECT_FALSE(status.running);
    EXPECT_EQ(status.http_port, existing.port());
    EXPECT_EQ(status.last_error, std::nullopt);
    // A restart does not stop it: it probes again and reuses it.
    EXPECT_EQ(skiff.restart().http_port, existing.port());
}

TEST_F(SupervisorTest, EachFailedStepEndsTheStartWithItsText) {
    struct Case {
        const char* name;
        std::function<void(tw::SkiffSettings&)> arrange;
        std::string error;
    };
    const fs::path base = m_folder.path();
    write_file(base / "plain-file", "");
    write_file(base / "not-executable/node", "");
    // Each case breaks one step of the start; the error text names that step.
    const std::vector<Case> cases = {
        {"no runtime", [](auto& s) { s.resources_dir.reset(), s.path_env.reset(); },
         "Node runtime not found in app bundle. Reinstall Tidewell desktop."},
        {"no script",
         [&](auto& s) {
             // empty-resources does not exist, so the script lookup fails while the runtime comes
             // from the fixed path.
             s.resources_dir = base / "empty-resources",
             s.fixed_runtimes = {base / "resources/binaries/node-test"};
         },
         "Skiff MCP server script not found. Run: npm run skiff:build"},
        {"cannot spawn", [&](auto& s) { s.bundled_runtime = "../not-executable/node"; },
         "Failed to spawn Skiff with " + (base / "resources/../not-executable/node").string() +
             ": Permission denied"},
        {"workspace folder",
         [&](auto& s) { s.workspace_root = base / "plain-file/Tidewell-Workspace"; },
         "Not a directory"},
    };
    // Fresh settings and a fresh supervisor per case, so errors from one case cannot leak into the
    // next.
    for (const auto& c : cases) {
        auto s = settings();
        c.arrange(s);
        auto& skiff = supervisor(s);
        const auto status = skiff.restart();
        EXPECT_FALSE(status.running) << c.name;
        EXPECT_EQ(status.http_port, std::nullopt) << c.name;
        EXPECT_EQ(status.last_error, c.error) << c.name;
    }
}

TEST_F(SupervisorTest, TheLaunchStartRecordsItsFailure) {
    auto s = settings();
    s.resources_dir.reset();
    auto& skiff = supervisor(s);
    // A background start that fails logs a "start warning" line and keeps the text in last_error.
    skiff.start_in_background();
    ASSERT_TRUE(m_log.wait_for(
        "[tidewell] Skiff start warning: Node runtime not found in app bundle. Reinstall "
        "Tidewell desktop."));
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(skiff.status().last_error,
              "Node runtime not found in app bundle. Reinstall Tidewell desktop.");
}

} // namespace
