// The page's commands: who may call, what is refused, what each one answers.
#include "core/command_bridge.hpp"
#include "core/page_script.hpp"
#include "test_folder.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>

namespace tw = tidewell::shell;
namespace json = boost::json;
using tw::testing::TestFolder;
using tw::testing::write_file;

namespace {

// Each test gets a fresh folder whose workspace holds plan.txt with two lines, a and b.
class CommandBridgeTest : public ::testing::Test {
protected:
    CommandBridgeTest() { write_file(root() / "plan.txt", "a\nb\n"); }

    [[nodiscard]] std::filesystem::path root() const {
        return m_folder.path() / "Tidewell-Workspace";
    }

    // Builds a bridge over stub facilities: a fixed running status, a restart that counts calls
    // and reports failure, a URL opener that only records, and one pending deep link.
    [[nodiscard]] tw::CommandBridge
    bridge(std::set<std::string, std::less<>> capability = tw::default_capability()) {
        tw::BridgeFacilities facilities{
            [] {
                return tw::SkiffStatus{"/home/ada/Tidewell-Workspace", 3847, true, std::nullopt};
            },
            [this] {
                ++m_restarts;
                return tw::SkiffStatus{"/w", std::nullopt, false, "Skiff restart failed"};
            },
            [this](const std::string& url) -> tw::Result<tw::Unit> {
                m_opened.push_back(url);
                return tw::Unit{};
            },
            [] {
                return std::vector<std::string>{"app.tidewell.desktop://settings?status=ok"};
            }};
        // The WorkspaceScope rooted at the test workspace bounds what the file system commands may
        // reach.
        return {"tidewell://app", std::move(capability), tw::WorkspaceScope(root()),
                std::move(facilities)};
    }

    // Parses the message and dispatches it as the main window on the index page unless another URI
    // or window is given.
    static tw::Result<json::value> call(const tw::CommandBridge& bridge, std::string_view message,
                                        std::string_view uri = "tidewell://app/index.html",
                                        std::string_view window = "main") {
        return bridge.dispatch({window, uri}, json::parse(message));
    }

    TestFolder m_folder;
    int m_restarts = 0;
    std::vector<std::string> m_opened;
};

TEST_F(CommandBridgeTest, OnlyTheMainWindowOnTheShellsOriginMayCall) {
    const auto b = bridge();
    const std::string status = R"({"command":"get_skiff_status"})";
    EXPECT_TRUE(call(b, status).ok());
    EXPECT_TRUE(call(b, status, "tidewell://app").ok());
    EXPECT_TRUE(call(b, status, "tidewell://app/privacy?x#y").ok());
    for (const char* uri : {"https://evil.example/", "tidewell://app.evil/", "tidewell://appx",
                            "http://127.0.0.1:8787/", "about:blank", ""}) {
        const auto refused = call(b, status, uri);
        ASSERT_FALSE(refused.ok()) << uri;
        EXPECT_EQ(refused.error(), "this page may not call the shell");
    }
    // A correct origin is not enough; only the window labelled main may call.
    EXPECT_FALSE(call(b, status, "tidewell://app/index.html", "settings").ok());
}

TEST_F(CommandBridgeTest, RefusesUnknownCommandsCommandsOutsideTheCapabilityAndBadMessages) {
    // Commands the bridge does not know are reported as unknown, before any capability check.
    EXPECT_EQ(call(bridge(), R"({"command":"fs_write_file","args":{"path":"/x"}})").error(),
              "unknown command: fs_write_file");
    EXPECT_EQ(call(bridge(), R"({"command":"fs_remove","args":{}})").error(),
              "unknown command: fs_remove");
    EXPECT_EQ(call(bridge({"get_skiff_status"}), R"({"command":"restart_skiff"})").error(),
              "command not allowed: restart_skiff");
    // A command outside the capability is refused before it reaches the restart facility.
    EXPECT_EQ(m_restarts, 0);
    // A missing command, a message that is not an object, and args of the wrong shape or type are
    // all refused.
    EXPECT_FALSE(call(bridge(), R"({"args":{}})").ok());
    EXPECT_FALSE(call(bridge(), R"("get_skiff_status")").ok());
    EXPECT_FALSE(call(bridge(), R"({"command":"fs_exists","args":[1]})").ok());
    EXPECT_FALSE(call(bridge(), R"({"command":"fs_exists","args":{"path":7}})").ok());
}

TEST_F(CommandBridgeTest, SkiffCommandsAnswerTheStatusWithItsKeysInOrder) {
    auto b = bridge();
    // The answer keeps the keys in this order, and an absent port or error becomes null.
    EXPECT_EQ(json::serialize(call(b, R"({"command":"get_skiff_status"})").value()),
              R"({"workspace_root":"/home/ada/Tidewell-Workspace","http_port":3847,)"
              R"("running":true,"last_error":null})");
    // args of null is accepted for commands that take none.
    EXPECT_EQ(json::serialize(call(b, R"({"command":"restart_skiff","args":null})").value()),
              R"({"workspace_root":"/w","http_port":null,"running":false,)"
              R"("last_error":"Skiff restart failed"})");
    EXPECT_EQ(m_restarts, 1);
}

TEST_F(CommandBridgeTest, OpensOnlyAcceptedUrlsAndNeverRunsPrograms) {
    auto b = bridge();
    // Only URLs the bridge accepts reach the opener; file and javascript URLs and a missing url
    // are refused, so exactly one URL is recorded.
    EXPECT_TRUE(call(b, R"({"command":"open_url","args":{"url":"mailto:ada@example.com"}})").ok());
    EXPECT_FALSE(call(b, R"({"command":"open_url","args":{"url":"file:///etc/passwd"}})").ok());
    EXPECT_FALSE(call(b, R"j({"command":"open_url","args":{"url":"javascript:alert(1)"}})j").ok());
    EXPECT_FALSE(call(b, R"({"command":"open_url","args":{}})").ok());
    EXPECT_EQ(m_opened, std::vector<std::string>{"mailto:ada@example.com"});
    // No program-running commands exist, so these are refused.
    EXPECT_FALSE(call(b, R"({"command":"run_program","args":{"program":"sh"}})").ok());
    EXPECT_FALSE(call(b, R"({"command":"kill_program","args":{"pid":1}})").ok());
}

TEST_F(CommandBridgeTest, FileSystemAndDeepLinkCommandsReachTheScopedFacilities) {
    auto b = bridge();
    const std::string file = (root() / "plan.txt").string();
    EXPECT_EQ(
        call(b, R"({"command":"fs_read_text_lines","args":{"path":")" + file + R"("}})").value(),
        json::parse(R"(["a","b"])"));
    // fs_read_file answers a base64 string instead of text.
    EXPECT_EQ(call(b, R"({"command":"fs_read_file","args":{"path":")" + file + R"("}})").value(),
              json::value("YQpiCg=="));
    // A path outside the workspace is refused.
    EXPECT_FALSE(
        call(b, R"({"command":"fs_read_text_file","args":{"path":"/etc/hostname"}})").ok());
    EXPECT_EQ(call(b, R"({"command":"get_deep_links"})").value(),
              json::parse(R"(["app.tidewell.desktop://settings?status=ok"])"));
}

TEST(CommandBridgeReply, WrapsResultsAndErrorsForThePage) {
    // Success and failure both become an object with ok first, then result or error.
    EXPECT_EQ(json::serialize(tw::CommandBridge::reply(json::value(true))),
              R"({"ok":true,"result":true})");
    EXPECT_EQ(json::serialize(tw::CommandBridge::reply(tw::make_error("no"))),
              R"({"ok":false,"error":"no"})");
}

TEST(PageScript, CarriesVersionAndServiceUrlAsJsonAndDispatchesEvents) {
    // The service URL holds a quote so the test shows both values are embedded as escaped JSON
    // strings.
    const auto script = tw::page_bridge_script("0.1.7", "http://127.0.0.1:8787/\"x");
    EXPECT_NE(script.find(R"(version: "0.1.7")"), std::string::npos);
    EXPECT_NE(script.find(R"(serviceBaseUrl: "http://127.0.0.1:8787/\"x")"), std::string::npos);
    EXPECT_NE(script.find("messageHandlers.tidewell"), std::string::npos);
    // The event script first checks that the page's shell object exists, so it does nothing on
    // pages without it.
    EXPECT_EQ(
        tw::page_event_script("deep-link", R"(["a"])"),
        R"(window.__TIDEWELL_SHELL__ && window.__TIDEWELL_SHELL__.__dispatch("deep-link", ["a"]);)");
}

} // namespace
