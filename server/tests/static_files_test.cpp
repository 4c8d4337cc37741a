/*
 * Exercises the server's static file table against a throwaway site. SetUp writes a few pages, an
 * asset and some plain files into a TempDir, then loads them with StaticFiles::load. Each test
 * asks resolve, serve or a free helper what that site yields. The path cases check the lookup
 * order and that traversal, NUL and malformed escapes fall back to the main page. The other tests
 * check cache headers, encoding choice, CSP script hashes, content types and Accept-Encoding
 * parsing.
 */
#include "server_process.hpp"
#include "static_files.hpp"

#include <gtest/gtest.h>
#include <sodium.h>

namespace tidewell::server {
namespace {

using testing::TempDir;
using testing::write_file;

// Two inline scripts and one module script loaded by src, so the page's policy must carry exactly
// two hashes.
constexpr const char* kIndex = "<!doctype html><html><head>"
                               "<script>window.boot = 1;</script>"
                               "<script type=\"module\" src=\"/assets/app-AbCd1234.js\"></script>"
                               "<script>window.second = 2;</script>"
                               "</head><body><div id=\"root\"></div></body></html>";

class StaticFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // sodium_init returns 1 when an earlier test already initialised it, so only a negative
        // value is a failure.
        ASSERT_GE(sodium_init(), 0);
        const auto& root = m_dir.path();
        write_file(root / "index.html", kIndex);
        write_file(root / "about.html", "<p>about</p>");
        write_file(root / "privacy/index.html", "<p>privacy</p>");
        // 4000 identical bytes compress well, and the asset test relies on this to find both a
        // brotli and a gzip form.
        write_file(root / "assets/app-AbCd1234.js", std::string(4000, 'x'));
        write_file(root / "robots.txt", "User-agent: *\n");
        write_file(root / "site.webmanifest", "{}");
        // A name with a space, reached only through the "%20" escape, so the lookup must
        // percent-decode.
        write_file(root / "a b.txt", "spaced");
        // The table is loaded after every file above is written.
        m_files = StaticFiles::load(root);
    }

    std::string body_of(std::string_view target) const {
        const auto* asset = m_files.resolve(target);
        return asset == nullptr ? "<none>" : *asset->identity;
    }

    TempDir m_dir;
    StaticFiles m_files;
};

TEST_F(StaticFilesTest, PathRulesTryFileThenHtmlThenFolderPageThenMainPage) {
    // Query and fragment are cut before lookup. A missing file, even under /assets, gets the main
    // page rather than nothing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/", kIndex},
        {"", kIndex},
        {"/index.html", kIndex},
        {"/about", "<p>about</p>"},
        {"/about.html", "<p>about</p>"},
        {"/privacy", "<p>privacy</p>"},
        {"/privacy/", "<p>privacy</p>"},
        {"/privacy?x=1#top", "<p>privacy</p>"},
        {"/robots.txt", "User-agent: *\n"},
        {"/a%20b.txt", "spaced"},
        {"/no/such/page", kIndex},
        {"/assets/missing.js", kIndex},
        {"/../../etc/passwd", kIndex},
        {"/%2e%2e/%2e%2e/etc/passwd", kIndex},
        {"/privacy/%00", kIndex},
        {"/bad%zzescape", kIndex},
    };
    // Streaming the target into the failure message names the case that failed.
    for (const auto& [target, expected] : cases) {
        EXPECT_EQ(body_of(target), expected) << target;
    }
}

TEST_F(StaticFilesTest, HashedAssetsAreImmutableAndPagesCarryTheirScriptHashes) {
    const auto* app = m_files.resolve("/assets/app-AbCd1234.js");
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(app->immutable);
    EXPECT_EQ(app->content_type, "text/javascript; charset=utf-8");
    EXPECT_TRUE(app->brotli && app->gzip); // 4000 x's compress well
    EXPECT_FALSE(m_files.resolve("/robots.txt")->immutable);

    const auto* index = m_files.resolve("/");
    const auto& csp = index->content_security_policy;
    const auto hashes = inline_script_hashes(kIndex);
    ASSERT_EQ(hashes.size(), 2U); // the module script with src= is not inline
    for (const auto& hash : hashes) {
        EXPECT_NE(csp.find(hash), std::string::npos) << csp;
    }
    EXPECT_EQ(csp.find("'unsafe-inline' 'wasm"), std::string::npos);
    EXPECT_NE(csp.find("frame-ancestors 'none'"), std::string::npos);
}

// The hash comes back wrapped in single quotes with a "sha256-" prefix, in the form a CSP source
// list takes.
TEST(InlineScripts, HashIsSha256OfTheExactScriptText) {
    // printf 'alert(1)' | openssl dgst -sha256 -binary | base64
    EXPECT_EQ(inline_script_hashes("<script>alert(1)</script>"),
              std::vector<std::string>{"'sha256-bhHHL3z2vDgxUt0W3dWQOrprscmda2Y5pLsLg4GF+pI='"});
}

TEST_F(StaticFilesTest, ServesTheCodingTheClientAccepts) {
    // The 11 is HTTP/1.1; serve takes the target separately from the request.
    Request request{http::verb::get, "/assets/app-AbCd1234.js", 11};
    request.set(http::field::accept_encoding, "gzip, deflate, br");
    auto br = m_files.serve(request, request.target());
    EXPECT_EQ(br[http::field::content_encoding], "br");
    EXPECT_EQ(br[http::field::cache_control], "public, max-age=31536000, immutable");
    EXPECT_EQ(br[http::field::vary], "Accept-Encoding");

    // "br;q=0" refuses brotli outright, so gzip is chosen even though br is listed.
    request.set(http::field::accept_encoding, "gzip, br;q=0");
    EXPECT_EQ(m_files.serve(request, request.target())[http::field::content_encoding], "gzip");

    request.erase(http::field::accept_encoding);
    auto plain = m_files.serve(request, request.target());
    // With no Accept-Encoding, no coding header is set and the full 4000-byte identity body is
    // sent.
    EXPECT_EQ(plain[http::field::content_encoding], "");
    EXPECT_EQ(plain.body()->size(), 4000U);

    // Sending back the ETag of the plain reply as If-None-Match must give 304 rather than a body.
    request.set(http::field::if_none_match, std::string(plain[http::field::etag]));
    EXPECT_EQ(m_files.serve(request, request.target()).result(), http::status::not_modified);
}

TEST(ContentTypes, FollowTheExtension) {
    // Extensions match regardless of case ("a.CSS"). Text types carry a UTF-8 charset, and a name
    // without an extension gets the generic binary type.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.html", "text/html; charset=utf-8"},
        {"a.CSS", "text/css; charset=utf-8"},
        {"a.json", "application/json; charset=utf-8"},
        {"a.svg", "image/svg+xml"},
        {"a.png", "image/png"},
        {"a.woff", "font/woff"},
        {"a.woff2", "font/woff2"},
        {"a.txt", "text/plain; charset=utf-8"},
        {"a.xml", "application/xml; charset=utf-8"},
        {"noext", "application/octet-stream"},
    };
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(content_type_for(name), type) << name;
    }
}

// Coding names compare case-insensitively and only as whole tokens. A quality of zero in any
// spelling, such as "q=0.000", counts as refusal, and an empty header accepts nothing.
TEST(AcceptEncoding, HonoursQualityZero) {
    EXPECT_TRUE(accepts_encoding("gzip, br", "br"));
    EXPECT_TRUE(accepts_encoding("BR;q=0.5", "br"));
    EXPECT_FALSE(accepts_encoding("br;q=0", "br"));
    EXPECT_FALSE(accepts_encoding("br; q=0.000", "br"));
    EXPECT_FALSE(accepts_encoding("gzip", "br"));
    EXPECT_FALSE(accepts_encoding("", "gzip"));
    EXPECT_FALSE(accepts_encoding("xgzip", "gzip"));
}

} // namespace
} // namespace tidewell::server
