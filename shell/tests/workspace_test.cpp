// The workspace root and the scope that confines the page's file access.
#include "core/opener_rule.hpp"
#include "core/workspace.hpp"
#include "test_folder.hpp"

#include <boost/json.hpp>
#include <gtest/gtest.h>
#include <map>

namespace tw = tidewell::shell;
namespace fs = std::filesystem;
using tw::testing::TestFolder;
using tw::testing::write_file;

namespace {

TEST(WorkspaceRoot, ComesFromHomeThenUserProfileThenTheWorkingFolder) {
    struct Case {
        std::map<std::string, std::string> env;
        fs::path expected;
    };
    // HOME wins over USERPROFILE, a HOME value the function rejects falls through to USERPROFILE,
    // and with neither set the root is relative to the working folder.
    const std::vector<Case> cases = {
        {{{"HOME", "/home/ada"}, {"USERPROFILE", "/users/ada"}}, "/home/ada/Tidewell-Workspace"},
        {{{"USERPROFILE", "/users/ada"}}, "/users/ada/Tidewell-Workspace"},
        {{{"HOME", "/home/\xff"}, {"USERPROFILE", "/users/ada"}}, "/users/ada/Tidewell-Workspace"},
        {{}, "./Tidewell-Workspace"},
    };
    for (const auto& c : cases) {
        // The lookup takes a function instead of reading the process environment, so each case
        // supplies its own map.
        const auto root =
            tw::workspace_root_from_env([&](const char* name) -> std::optional<std::string> {
                const auto it = c.env.find(name);
                return it == c.env.end() ? std::nullopt : std::optional(it->second);
            });
        EXPECT_EQ(root, c.expected);
    }
}

class WorkspaceScopeTest : public ::testing::Test {
protected:
    // Lays out files inside the root, a secret outside it, a sibling folder whose name starts with
    // the root's, two symlinks pointing out and one pointing in.
    void SetUp() override {
        write_file(root() / "notes.md", "# notes\r\nline two\n\nlast");
        write_file(root() / "deep/inner/data.bin", std::string("\x00\x01\xfe", 3));
        write_file(m_folder.path() / "home/secret.txt", "secret");
        // The refusal tests expect this folder outside even though its path string begins with the
        // root's.
        write_file(m_folder.path() / "home/Tidewell-Workspace-evil/x.txt", "evil");
        fs::create_symlink(m_folder.path() / "home/secret.txt", root() / "link-out.txt");
        fs::create_symlink(m_folder.path() / "home", root() / "dir-out");
        fs::create_symlink(root() / "notes.md", root() / "link-in.md");
    }
    [[nodiscard]] fs::path root() const { return m_folder.path() / "home/Tidewell-Workspace"; }
    [[nodiscard]] tw::WorkspaceScope scope() const { return tw::WorkspaceScope(root()); }

    TestFolder m_folder;
};

// Accepted: the root itself, a trailing slash, a ".." that stays inside, a path not yet created
// and a symlink whose target is inside.
TEST_F(WorkspaceScopeTest, AllowsTheFolderAndItsRealContents) {
    const std::string base = root().string();
    for (const std::string& inside :
         {base, base + "/", base + "/notes.md", base + "/deep/inner/data.bin",
          base + "/deep/../notes.md", base + "/not-yet-created/file.txt", base + "/link-in.md"}) {
        EXPECT_TRUE(scope().resolve(inside).ok()) << inside;
    }
}

// Refused: escapes by "..", even through a folder that does not exist, the prefix-sharing sibling,
// symlinks whose targets lie outside, an absolute path elsewhere, a relative path and the empty
// string.
TEST_F(WorkspaceScopeTest, RefusesEveryWayOut) {
    const std::string base = root().string();
    const std::string home = m_folder.path().string() + "/home";
    for (const std::string& outside :
         {home, home + "/secret.txt", base + "/../secret.txt", base + "/deep/../../secret.txt",
          base + "/missing/../../secret.txt", home + "/Tidewell-Workspace-evil/x.txt",
          base + "-evil/x.txt", base + "/link-out.txt", base + "/dir-out/secret.txt",
          std::string("/etc/passwd"), std::string("notes.md"), std::string("")}) {
        EXPECT_FALSE(scope().resolve(outside).ok()) << outside;
    }
}

TEST_F(WorkspaceScopeTest, FileOperationsAnswerInsideAndRefuseOutside) {
    const auto s = scope();
    const std::string base = root().string();

    EXPECT_EQ(tw::workspace_fs::exists(s, base + "/notes.md").value(), boost::json::value(true));
    EXPECT_EQ(tw::workspace_fs::exists(s, base + "/nope").value(), boost::json::value(false));
    EXPECT_EQ(tw::workspace_fs::read_text_file(s, base + "/notes.md").value(),
              boost::json::value("# notes\r\nline two\n\nlast"));
    // Lines split on both CRLF and LF, and the empty line between them is kept.
    EXPECT_EQ(tw::workspace_fs::read_text_lines(s, base + "/notes.md").value(),
              boost::json::parse(R"(["# notes","line two","","last"])"));
    EXPECT_EQ(tw::workspace_fs::read_file(s, base + "/deep/inner/data.bin").value(),
              boost::json::value("AAH+"));
    // read_text_file refuses the binary file that read_file accepts, and read_file refuses a
    // folder.
    EXPECT_FALSE(tw::workspace_fs::read_text_file(s, base + "/deep/inner/data.bin").ok());
    EXPECT_FALSE(tw::workspace_fs::read_file(s, base + "/deep").ok());

    auto listing = tw::workspace_fs::read_dir(s, base + "/deep").value();
    // Each entry carries name, isDirectory and isFile; deep holds only the inner folder.
    EXPECT_EQ(listing,
              boost::json::parse(R"([{"name":"inner","isDirectory":true,"isFile":false}])"));

    // Intermediate folders are created as needed.
    ASSERT_TRUE(tw::workspace_fs::create_dir(s, base + "/made/deeper").ok());
    EXPECT_TRUE(fs::is_directory(root() / "made/deeper"));

    const std::string secret = m_folder.path().string() + "/home/secret.txt";
    EXPECT_FALSE(tw::workspace_fs::exists(s, secret).ok());
    EXPECT_FALSE(tw::workspace_fs::read_text_file(s, base + "/link-out.txt").ok());
    EXPECT_FALSE(tw::workspace_fs::read_file(s, base + "/../secret.txt").ok());
    EXPECT_FALSE(tw::workspace_fs::read_dir(s, base + "/dir-out").ok());
    EXPECT_FALSE(tw::workspace_fs::create_dir(s, base + "/../made-outside").ok());
    // A refused create leaves nothing behind outside the root.
    EXPECT_FALSE(fs::exists(m_folder.path() / "home/made-outside"));
}

TEST(OpenerRule, AcceptsMailPhoneAndWebLinksThatStartWithAWordCharacter) {
    // Only lowercase http, https, mailto and tel are accepted, each followed by a word character
    // and at least one more character; other schemes, a leading space, an uppercase scheme and "+"
    // after mailto or tel are refused.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com", true},
        {"http://example.com/path?q=1", true},
        {"https://_underscore.test", true},
        {"mailto:ada@example.com", true},
        {"tel:0123456", true},
        {"https://-example.com", false},
        {"https://.example.com", false},
        {"https:///example.com", false},
        {"https://a", false}, // needs one more character after the word
        {"mailto:", false},
        {"mailto:+ada@example.com", false},
        {"tel:+4412345", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,hi", false},
        {"ftp://example.com", false},
        {" https://example.com", false},
        {"HTTPS://example.com", false},
    };
    for (const auto& [url, accepted] : cases) {
        EXPECT_EQ(tw::is_openable_url(url), accepted) << url;
    }
}

} // namespace
