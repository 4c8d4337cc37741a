// The embedded front end: path rules, the perfect-hash table, brotli, the
// content policy and what the generator makes of a small build output.
#include "core/asset_server.hpp"
#include "core/content_policy.hpp"
#include "core/embedded_assets.hpp"
#include "core/perfect_hash.hpp"
#include "core/text.hpp"

#include <array>
#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <sodium.h>

namespace tidewell::shell {
// Built by embed_assets from tests/fixtures/dist.
const EmbeddedAssets& fixture_assets();
} // namespace tidewell::shell

namespace tw = tidewell::shell;

namespace {

// Compresses with the reference encoder at quality 5 so brotli_decompress can be checked against
// independently produced data.
std::string brotli(const std::string& bytes) {
    // The buffer is the encoder's worst-case size plus slack; size goes in as the capacity and
    // comes back as the bytes written, which the resize keeps.
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 64, '\0');
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                      reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                      reinterpret_cast<std::uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// The three lists reach the policy differently: the first appears in connect-src, img-src and
// media-src, the second only in connect-src, the third in connect-src, img-src and font-src, as
// the expected string below shows.
tw::PolicySources test_policy() {
    return {"tidewell://app",
            "https://api.tidewell.test",
            {"https://scenes.test", "https://*.scenes.test"},
            {"https://api.scenes.test"},
            {"https://cdn.test"}};
}

TEST(AssetPathRules, ResolvesRequestsLikeTheServingRules) {
    const auto& assets = tw::fixture_assets();
    struct Case {
        const char* request;
        const char* key;
    };
    // The request is cut at whichever of '?' or '#' comes first, one trailing slash is dropped and
    // percent escapes are decoded; a bad escape, an unknown path, any ".." segment or a doubled
    // slash falls back to /index.html rather than failing.
    const std::array<Case, 18> cases = {{
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/privacy", "/privacy/index.html"},
        {"/privacy/", "/privacy/index.html"},
        {"/privacy/index.html", "/privacy/index.html"},
        {"/x?y#z", "/index.html"},
        {"/robots.txt?v=2#top", "/robots.txt"},
        {"/robots.txt#a?b", "/robots.txt"},
        {"/robots.txt/", "/robots.txt"},
        {"/rob%6Fts.txt", "/robots.txt"},
        {"/priv%61cy/", "/privacy/index.html"},
        {"/%zzrobots.txt", "/index.html"},
        {"/no/such/page", "/index.html"},
        {"/../robots.txt", "/index.html"},
        {"/assets/../robots.txt", "/index.html"},
        {"/%2e%2e/%2e%2e/etc/passwd", "/index.html"},
        {"/privacy//", "/index.html"},
    }};
    for (const auto& c : cases) {
        const tw::AssetEntry* entry = tw::resolve_asset(assets, c.request);
        // Every case must resolve to something, because unmatched requests fall back to the index.
        ASSERT_NE(entry, nullptr) << c.request;
        EXPECT_EQ(entry->path, c.key) << c.request;
    }
}

TEST(AssetPathRules, ContentTypesFollowTheExtension) {
    // The type depends only on the extension: woff and woff2 are told apart, and an unknown
    // extension or none at all gives application/octet-stream.
    const std::array<std::pair<const char*, const char*>, 12> cases = {{
        {"/index.html", "text/html"},
        {"/a.js", "text/javascript"},
        {"/a.css", "text/css"},
        {"/manifest.json", "application/json"},
        {"/favicon.svg", "image/svg+xml"},
        {"/og-image.png", "image/png"},
        {"/f.woff", "font/woff"},
        {"/f.woff2", "font/woff2"},
        {"/robots.txt", "text/plain"},
        {"/sitemap.xml", "application/xml"},
        {"/blob.bin", "application/octet-stream"},
        {"/noext", "application/octet-stream"},
    }};
    for (const auto& [path, type] : cases) {
        EXPECT_EQ(tw::content_type_for(path), type) << path;
    }
}

TEST(PerfectHash, FindsEveryKeyAndRejectsNearMisses) {
    // A fixed seed keeps the 500 keys, and so any failure, reproducible.
    std::mt19937 random(7);
    std::set<std::string> unique;
    while (unique.size() < 500) {
        std::string key = "/assets/file-";
        for (int i = 0; i < 8; ++i) {
            key += static_cast<char>('a' + random() % 26);
        }
        unique.insert(key + ".js");
    }
    const std::vector<std::string> keys(unique.begin(), unique.end());
    const auto layout = tw::build_perfect_hash(keys);
    ASSERT_TRUE(layout.has_value());
    // Distinct slots, one per key, show the layout maps the keys one-to-one onto 0..n-1.
    EXPECT_EQ(std::set<std::size_t>(layout->slot_of.begin(), layout->slot_of.end()).size(),
              keys.size());

    std::vector<tw::AssetEntry> slots(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        // Each key is stored at the slot the layout assigns it, which is how the generator fills
        // its table.
        slots[layout->slot_of[i]] = tw::AssetEntry{keys[i], keys[i], {}};
    }
    const tw::EmbeddedAssets table(slots, layout->seeds);
    for (const auto& key : keys) {
        const tw::AssetEntry* entry = table.find(key);
        ASSERT_NE(entry, nullptr) << key;
        EXPECT_EQ(entry->path, key);
        // Near misses hash to some slot too, so find must compare the stored path and reject a key
        // with a character added, dropped at the end or dropped at the front.
        EXPECT_EQ(table.find(key + "x"), nullptr);
        EXPECT_EQ(table.find(key.substr(0, key.size() - 1)), nullptr);
        EXPECT_EQ(table.find(key.substr(1)), nullptr);
    }
    EXPECT_EQ(table.find(""), nullptr);
}

TEST(PerfectHash, RefusesRepeatedKeysAndHandlesAnEmptyTable) {
    const std::vector<std::string> repeated = {"/a", "/b", "/a"};
    // A repeated key can never get its own slot, so the builder refuses the whole set.
    EXPECT_FALSE(tw::build_perfect_hash(repeated).has_value());
    const tw::EmbeddedAssets empty({}, {});
    EXPECT_EQ(empty.find("/index.html"), nullptr);
    // With no entries, even the /index.html fallback of resolve_asset finds nothing and returns
    // nullptr.
    EXPECT_EQ(tw::resolve_asset(empty, "/"), nullptr);
}

TEST(Brotli, RoundTripsAndRefusesDamagedData) {
    // 300000 bytes of small values (0 to 6) give a large, compressible binary input.
    std::string binary(300000, '\0');
    std::mt19937 random(11);
    for (auto& c : binary) {
        c = static_cast<char>(random() % 7);
    }
    // The empty string, a short text and the large binary must all come back unchanged.
    for (const std::string& original : {std::string(), std::string("<!doctype html>"), binary}) {
        const auto restored = tw::brotli_decompress(brotli(original));
        ASSERT_TRUE(restored.ok()) << restored.error();
        EXPECT_EQ(restored.value(), original);
    }
    const std::string packed = brotli(binary);
    // A stream cut in half and bytes that are not brotli at all must both be reported as errors,
    // not returned as partial output.
    EXPECT_FALSE(tw::brotli_decompress(packed.substr(0, packed.size() / 2)).ok());
    EXPECT_FALSE(tw::brotli_decompress("definitely not brotli").ok());
}

TEST(ContentPolicy, ListsEverySourceAndAddsThePageHashes) {
    const std::array<std::string_view, 2> hashes = {"'sha256-AAA='", "'sha256-BBB='"};
    // Directive order is fixed; the service URL adds both https and wss forms to connect-src, and
    // the page hashes are appended to script-src in the order given.
    EXPECT_EQ(
        tw::content_policy(test_policy(), hashes),
        "default-src 'self' tidewell://app; "
        "connect-src 'self' tidewell://app http://localhost:* http://127.0.0.1:* "
        "ws://localhost:* ws://127.0.0.1:* https://api.tidewell.test wss://api.tidewell.test "
        "https://scenes.test https://*.scenes.test https://api.scenes.test https://cdn.test; "
        "img-src 'self' tidewell://app data: blob: https://scenes.test https://*.scenes.test "
        "https://cdn.test; "
        "media-src 'self' tidewell://app blob: data: https://scenes.test https://*.scenes.test; "
        "style-src 'self' 'unsafe-inline' tidewell://app; "
        "script-src 'self' 'wasm-unsafe-eval' tidewell://app 'sha256-AAA=' "
        "'sha256-BBB='; "
        "worker-src 'self' blob:; "
        "font-src 'self' tidewell://app data: https://cdn.test");
}

// url_authority keeps host and port, drops path and query, and gives "" for text that is not a
// URL.
TEST(ContentPolicy, ServiceOriginKeepsItsPortAndDropsItsPath) {
    EXPECT_EQ(tw::url_authority("http://127.0.0.1:8787"), "127.0.0.1:8787");
    EXPECT_EQ(tw::url_authority("https://api.example.com/v1?x"), "api.example.com");
    EXPECT_EQ(tw::url_authority("not a url"), "");
    tw::PolicySources local{"tidewell://app", "http://127.0.0.1:8787", {}, {}, {}};
    const auto policy = tw::content_policy(local, {});
    EXPECT_NE(policy.find("https://127.0.0.1:8787 wss://127.0.0.1:8787;"), std::string::npos);
    // With all lists empty, font-src ends right after data:.
    EXPECT_NE(policy.find("font-src 'self' tidewell://app data:"), std::string::npos);
}

// Builds a policy source the way the generator must: the SHA-256 of the script text,
// base64-encoded, inside 'sha256-…'.
std::string policy_hash_of(const std::string& script) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(script.data()),
                       script.size());
    return "'sha256-" + tw::text::base64_encode(digest) + "'";
}

TEST(GeneratedTable, HoldsEveryFileWithInlineScriptHashesAndSharedValues) {
    const auto& assets = tw::fixture_assets();
    std::set<std::string> keys;
    for (const auto& entry : assets.entries()) {
        keys.emplace(entry.path);
    }
    // The fixture build output holds exactly these six files.
    EXPECT_EQ(keys, (std::set<std::string>{"/index.html", "/privacy/index.html",
                                           "/assets/index-abc.js", "/icons/icon-512.png",
                                           "/apple-touch-icon.png", "/robots.txt"}));

    const tw::AssetEntry* index = assets.find("/index.html");
    ASSERT_NE(index, nullptr);
    // Two inline scripts in index.html give two hashes, in document order.
    ASSERT_EQ(index->script_hashes.size(), 2U);
    EXPECT_EQ(index->script_hashes[0],
              policy_hash_of(R"({"@type":"WebApplication","name":"Fixture"})"));
    EXPECT_EQ(index->script_hashes[1], policy_hash_of("window.__BOOT__ = 1;"));
    EXPECT_TRUE(assets.find("/privacy/index.html")->script_hashes.empty());

    // Identical files share one compressed value.
    EXPECT_EQ(assets.find("/icons/icon-512.png")->brotli.data(),
              assets.find("/apple-touch-icon.png")->brotli.data());
    const auto icon = tw::brotli_decompress(assets.find("/apple-touch-icon.png")->brotli);
    ASSERT_TRUE(icon.ok());
    // The explicit length of 13 keeps the bytes after the embedded NUL in the expected value.
    EXPECT_EQ(icon.value(), std::string("same bytes\0\1\2", 13));
}

TEST(ServeAsset, HtmlCarriesThePolicyWithItsOwnHashesOtherFilesNone) {
    const auto& assets = tw::fixture_assets();
    // Any unknown path is served as the index page, with text/html.
    const auto page = tw::serve_asset(assets, "/anything", test_policy());
    ASSERT_TRUE(page.ok());
    EXPECT_EQ(page.value().path, "/index.html");
    EXPECT_EQ(page.value().content_type, "text/html");
    EXPECT_NE(page.value().body.find("<div id=\"root\">"), std::string::npos);
    const auto index = assets.find("/index.html");
    const std::vector<std::string_view> hashes(index->script_hashes.begin(),
                                               index->script_hashes.end());
    // The HTML policy includes exactly that page's own inline-script hashes.
    EXPECT_EQ(page.value().content_security_policy, tw::content_policy(test_policy(), hashes));

    const auto privacy = tw::serve_asset(assets, "/privacy/", test_policy());
    ASSERT_TRUE(privacy.ok());
    // An HTML page with no inline scripts still carries the policy, just without hashes.
    EXPECT_EQ(privacy.value().content_security_policy, tw::content_policy(test_policy(), {}));

    const auto script = tw::serve_asset(assets, "/assets/index-abc.js", test_policy());
    ASSERT_TRUE(script.ok());
    EXPECT_EQ(script.value().body, "console.log(\"fixture app\");\n");
    // Non-HTML files carry no Content-Security-Policy header value.
    EXPECT_FALSE(script.value().content_security_policy.has_value());
}

TEST(CompiledTable, EveryEntryOfTheRealFrontEndDecompressesAndIsFound) {
    // Checks the table compiled into the shell, not the fixture.
    const auto& assets = tw::EmbeddedAssets::compiled();
    ASSERT_NE(assets.find("/index.html"), nullptr);
    for (const auto& entry : assets.entries()) {
        // find must return the entry at its own address, which proves every key lands in its own
        // slot.
        EXPECT_EQ(assets.find(entry.path), &entry);
        EXPECT_TRUE(tw::brotli_decompress(entry.brotli).ok()) << entry.path;
    }
}

} // namespace
