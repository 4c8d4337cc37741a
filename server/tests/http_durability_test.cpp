// What an acknowledged write survives, and how the process starts and stops.
#include "http_client.hpp"
#include "server_process.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace tidewell::server::testing {
namespace {

namespace json = boost::json;

// Every server in these tests gets the same arguments and reuses the data directory across
// restarts; the web root is missing because only the API is used.
const std::vector<std::string> kArgs = {"--web-root", "/nonexistent"};

// A 204 must mean the write is already on disk. SIGKILL gives the server no chance to flush, yet
// after a restart on the same directory both the session token and the state are still there.
TEST(Durability, AnAcknowledgedWriteSurvivesKillNine) {
    TempDir dir;
    std::string token;
    {
        ServerProcess server(dir.path(), kArgs);
        token = sign_up(server.port(), "durable@example.com");
        const auto put = send_json(server.port(), http::verb::put, "/api/state",
                                   R"({"state":{"planner":{"updatedAt":42}}})", token);
        ASSERT_EQ(put.status, 204U);
        // kill_hard sets the pid to -1, so the destructor at the end of the block does nothing.
        server.kill_hard();
    }
    ServerProcess restarted(dir.path(), kArgs);
    const auto state = get(restarted.port(), "/api/state", token);
    ASSERT_EQ(state.status, 200U) << state.body;
    EXPECT_EQ(state.json().at("state"), json::parse(R"({"planner":{"updatedAt":42}})"));
}

// Six users each send 20 writes, in order, at the same time as the others. Every write must be
// acknowledged, and after the crash each user must read n = 20, its own last value.
TEST(Durability, ConcurrentWritesAreAllKeptAcrossACrash) {
    TempDir dir;
    constexpr int kUsers = 6;
    constexpr int kWritesEach = 20;
    std::vector<std::string> tokens;
    {
        ServerProcess server(dir.path(), kArgs);
        for (int i = 0; i < kUsers; ++i) {
            tokens.push_back(sign_up(server.port(), "writer" + std::to_string(i) + "@example.com"));
        }
        // Writers in parallel, so the writes share commits; each last write must stay.
        std::vector<std::thread> writers;
        std::atomic<int> acknowledged{0};
        writers.reserve(tokens.size());
        for (const auto& token : tokens) {
            // The token is captured by value for each thread; server and acknowledged are captured
            // by reference, and every thread is joined before either goes out of scope.
            writers.emplace_back([&, token] {
                for (int n = 1; n <= kWritesEach; ++n) {
                    const auto body = R"({"state":{"n":)" + std::to_string(n) + "}}";
                    if (send_json(server.port(), http::verb::put, "/api/state", body, token)
                            .status == 204) {
                        ++acknowledged;
                    }
                }
            });
        }
        for (auto& writer : writers) {
            writer.join();
        }
        ASSERT_EQ(acknowledged.load(), kUsers * kWritesEach);
        server.kill_hard();
    }
    ServerProcess restarted(dir.path(), kArgs);
    for (const auto& token : tokens) {
        EXPECT_EQ(get(restarted.port(), "/api/state", token).json().at("state"),
                  json::parse(R"({"n":20})"));
    }
}

// The ready line must match exactly, and the port must be nonzero because the server is told to
// listen on port 0. A SIGTERM must give exit code 0 and must still keep the write already
// acknowledged.
TEST(Lifecycle, AnnouncesItsPortAndStopsCleanlyOnSigterm) {
    TempDir dir;
    ServerProcess server(dir.path(), kArgs);
    EXPECT_EQ(server.ready_line(),
              "listening on http://127.0.0.1:" + std::to_string(server.port()));
    EXPECT_NE(server.port(), 0);
    const auto token = sign_up(server.port(), "sigterm@example.com");
    EXPECT_EQ(send_json(server.port(), http::verb::put, "/api/state", R"({"onboarding":{}})", token)
                  .status,
              204U);
    EXPECT_EQ(server.terminate(), 0);

    ServerProcess again(dir.path(), kArgs);
    // An onboarding of {} is stored as an empty object, not as null.
    EXPECT_EQ(get(again.port(), "/api/state", token).json().at("onboarding"), json::object{});
}

} // namespace
} // namespace tidewell::server::testing
