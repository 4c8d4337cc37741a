// The web app and /downloads/ as a browser gets them from the real binary.
#include "http_client.hpp"
#include "server_process.hpp"

#include <gtest/gtest.h>

namespace tidewell::server::testing {
namespace {

// The main page, with one inline script and one module script; it is also the body expected for
// every path that falls back to the app.
constexpr const char* kIndex = "<!doctype html><html><head><script>window.boot=1</script>"
                               "<script type=\"module\" src=\"/assets/app-AbCd1234.js\"></script>"
                               "</head><body><div id=\"root\"></div></body></html>";

// One temp directory holds the web root and the downloads folder, plus secret.txt outside both of
// them. A symlink inside downloads points at secret.txt. A single server then serves both folders
// for the whole suite.
class Static : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>();
        const auto web = s_dir->path() / "web";
        write_file(web / "index.html", kIndex);
        write_file(web / "privacy/index.html", "<p>privacy</p>");
        // 3000 spaces of padding make compression clearly shrink the script, which the compression
        // test checks against 3000 bytes.
        write_file(web / "assets/app-AbCd1234.js", "console.log('app');" + std::string(3000, ' '));
        write_file(web / "icon.png", "\x89PNG fake");
        const auto downloads = s_dir->path() / "downloads";
        write_file(downloads / "Tidewell.dmg", "installer bytes");
        write_file(s_dir->path() / "secret.txt", "outside");
        std::filesystem::create_symlink(s_dir->path() / "secret.txt", downloads / "link.txt");
        s_server = std::make_unique<ServerProcess>(
            s_dir->path() / "data",
            std::vector<std::string>{"--web-root", web.string(), "--downloads-dir",
                                     downloads.string()});
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_dir.reset();
    }
    static std::uint16_t port() { return s_server->port(); }

    static std::unique_ptr<TempDir> s_dir;
    static std::unique_ptr<ServerProcess> s_server;
};
std::unique_ptr<TempDir> Static::s_dir;
std::unique_ptr<ServerProcess> Static::s_server;

// A file is served as itself, and a folder serves its index.html with or without a trailing slash.
// Unknown paths fall back to the main page, even with a query string. Traversal, whether literal
// or percent-encoded, also gets the main page and never the file outside the web root.
TEST_F(Static, PathsResolveToFilesFolderPagesOrTheMainPage) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", kIndex},
        {"/privacy", "<p>privacy</p>"},
        {"/privacy/", "<p>privacy</p>"},
        {"/some/route?x=1", kIndex},
        {"/../secret.txt", kIndex},
        {"/%2e%2e/secret.txt", kIndex},
    };
    for (const auto& [target, body] : cases) {
        const auto result = get(port(), target);
        EXPECT_EQ(result.status, 200U) << target;
        EXPECT_EQ(result.body, body) << target;
    }
}

// HTML pages must revalidate each time, while hashed assets are cached for a year as immutable.
// The page policy must allow scripts by hash and must not allow all inline scripts. Assets carry
// no policy.
TEST_F(Static, PagesAreNotCachedAndCarryTheirPolicy) {
    const auto page = get(port(), "/");
    EXPECT_EQ(page.header("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.header("Cache-Control"), "no-cache");
    EXPECT_EQ(page.header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(page.header("X-Frame-Options"), "DENY");
    const auto policy = page.header("Content-Security-Policy");
    // sha256 of "window.boot=1"
    EXPECT_NE(policy.find("'sha256-"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("script-src 'self' 'unsafe-inline'"), std::string::npos) << policy;

    const auto script = get(port(), "/assets/app-AbCd1234.js");
    EXPECT_EQ(script.header("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(script.header("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(script.header("Content-Security-Policy"), "");
    EXPECT_EQ(get(port(), "/icon.png").header("Content-Type"), "image/png");
}

// Brotli wins when both encodings are offered. A gzip body must begin with the gzip header bytes,
// and with no Accept-Encoding the body is sent unencoded.
TEST_F(Static, CompressedOnlyWhenTheClientAsks) {
    HttpCall call{
        http::verb::get, "/assets/app-AbCd1234.js", {}, {{"Accept-Encoding", "gzip, br"}}};
    const auto br = send(port(), call);
    EXPECT_EQ(br.header("Content-Encoding"), "br");
    EXPECT_LT(br.body.size(), 3000U);

    call.headers["Accept-Encoding"] = "gzip";
    const auto gz = send(port(), call);
    EXPECT_EQ(gz.header("Content-Encoding"), "gzip");
    EXPECT_EQ(gz.body.substr(0, 2), "\x1f\x8b");

    call.headers.erase("Accept-Encoding");
    EXPECT_EQ(send(port(), call).header("Content-Encoding"), "");
}

// HEAD reports the same Content-Length as the GET body but sends no body. The ETag from the GET,
// sent back as If-None-Match, gets a 304. A POST to a page gets 405.
TEST_F(Static, HeadAndConditionalRequests) {
    const auto full = get(port(), "/privacy");
    HttpCall head{http::verb::head, "/privacy", {}, {}};
    const auto headed = send(port(), head);
    EXPECT_EQ(headed.status, 200U);
    EXPECT_TRUE(headed.body.empty());
    EXPECT_EQ(headed.header("Content-Length"), std::to_string(full.body.size()));

    HttpCall conditional{http::verb::get, "/privacy", {}, {{"If-None-Match", full.header("ETag")}}};
    EXPECT_EQ(send(port(), conditional).status, 304U);

    HttpCall post{http::verb::post, "/privacy", "x", {}};
    EXPECT_EQ(send(port(), post).status, 405U);
}

// The installer comes as an attachment. Traversal, an encoded slash, the symlink to the outside
// file, a missing file and the bare folder all get 404, and none of them ever returns the outside
// file's bytes.
TEST_F(Static, DownloadsStayInsideTheirFolder) {
    const auto installer = get(port(), "/downloads/Tidewell.dmg");
    EXPECT_EQ(installer.status, 200U);
    EXPECT_EQ(installer.body, "installer bytes");
    EXPECT_NE(installer.header("Content-Disposition").find("attachment"), std::string::npos);

    for (const char* target :
         {"/downloads/../secret.txt", "/downloads/%2e%2e/secret.txt", "/downloads/link.txt",
          "/downloads/missing.dmg", "/downloads/", "/downloads/..%2fsecret.txt"}) {
        const auto result = get(port(), target);
        EXPECT_EQ(result.status, 404U) << target;
        EXPECT_NE(result.body, "outside") << target;
    }
}

} // namespace
} // namespace tidewell::server::testing
