/*
 * Loads every regular file under the web root into memory once. For each file it works out the
 * content type, a SHA-256-based ETag and a long-cache flag for hashed build assets. HTML pages
 * also get a Content-Security-Policy that admits their own inline scripts by hash, and brotli and
 * gzip copies are kept when they save enough. Requests resolve only against that map. serve picks
 * brotli, then gzip, then the plain bytes by Accept-Encoding, adds the coding to the ETag, and
 * answers a matching If-None-Match with 304.
 */
#include "static_files.hpp"

#include "api_error.hpp"
#include "logging.hpp"

#include <algorithm>
#include <array>
#include <brotli/encode.h>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sodium.h>
#include <sstream>
#include <zlib.h>

namespace tidewell::server {
namespace {

namespace fs = std::filesystem;

// Compression pays only when it saves at least a tenth.
bool worth_keeping(const std::string& compressed, const std::string& original) {
    // Example: a 1000-byte original keeps an 899-byte result (8990 < 9000) but drops a 900-byte
    // one. An empty result marks a failed compression and is never kept.
    return !compressed.empty() && compressed.size() * 10 < original.size() * 9;
}

std::string brotli_compress(const std::string& input) {
    // The buffer starts at brotli's worst-case bound and is cut to the written size. Any failure
    // returns empty, which worth_keeping then rejects.
    std::string output(BrotliEncoderMaxCompressedSize(input.size()), '\0');
    std::size_t size = output.size();
    const bool ok =
        BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                              input.size(), reinterpret_cast<const std::uint8_t*>(input.data()),
                              &size, reinterpret_cast<std::uint8_t*>(output.data())) == BROTLI_TRUE;
    if (!ok) {
        return {};
    }
    output.resize(size);
    return output;
}

std::string gzip_compress(const std::string& input) {
    z_stream stream{};
    // 15 window bits plus 16 asks zlib for the gzip wrapper.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
        return {};
    }
    // deflateBound gives room for the whole output, so one deflate call with Z_FINISH must end the
    // stream; any other status yields an empty string.
    std::string output(deflateBound(&stream, input.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data())); // NOLINT
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int status = deflate(&stream, Z_FINISH);
    output.resize(stream.total_out);
    // deflateEnd frees zlib's state on both the success and failure paths, after total_out has
    // been read.
    deflateEnd(&stream);
    return status == Z_STREAM_END ? output : std::string{};
}

bool is_compressible(std::string_view content_type) {
    // Already-compressed formats such as PNG, JPEG, WebP, fonts and disk images are left out, so
    // they are never recompressed.
    return content_type.starts_with("text/") || content_type.starts_with("application/json") ||
           content_type.starts_with("application/manifest+json") ||
           content_type.starts_with("application/xml") ||
           content_type.starts_with("application/wasm") ||
           content_type.starts_with("image/svg+xml") || content_type == "image/x-icon";
}

// Vite names build output "name-<hash>.ext" under assets/.
bool is_hashed_asset(std::string_view key) {
    if (!key.starts_with("assets/")) {
        return false;
    }
    // Example: "assets/index-a1B2c3D4.js" gives the hash "a1B2c3D4", eight characters, so it is
    // immutable. "assets/logo.svg" has no dash and is not. A dash after the last dot also fails.
    const auto dot = key.rfind('.');
    const auto dash = key.rfind('-');
    if (dot == std::string_view::npos || dash == std::string_view::npos || dash > dot) {
        return false;
    }
    const auto hash = key.substr(dash + 1, dot - dash - 1);
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
           });
}

std::string base64(const unsigned char* data, std::size_t size) {
    std::string text(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    // The encoded length counts a terminating NUL, which is cut off here.
    text.resize(text.find('\0'));
    return text;
}

std::string etag_of(const std::string& content) {
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(content.data()),
                       content.size());
    static constexpr char hex[] = "0123456789abcdef";
    std::string tag = "\"";
    // Only the first 10 digest bytes are used, giving 20 hex digits, so a tag is 22 characters
    // with its quotes.
    for (std::size_t i = 0; i < 10; ++i) {
        tag += hex[digest[i] >> 4U]; // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
        tag += hex[digest[i] & 15U]; // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
    }
    tag += '"';
    return tag;
}

std::string lowercase(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool etag_matches(std::string_view if_none_match, std::string_view etag) {
    // A bare * matches whatever representation is current.
    if (if_none_match == "*") {
        return true;
    }
    std::size_t start = 0;
    while (start < if_none_match.size()) {
        auto end = if_none_match.find(',', start);
        if (end == std::string_view::npos) {
            end = if_none_match.size();
        }
        auto candidate = if_none_match.substr(start, end - start);
        while (!candidate.empty() && candidate.front() == ' ') {
            candidate.remove_prefix(1);
        }
        while (!candidate.empty() && candidate.back() == ' ') {
            candidate.remove_suffix(1);
        }
        // The W/ prefix is dropped so weak validators from the client match the strong tag.
        // Example: W/"abc", "def" matches either "abc" or "def".
        if (candidate.starts_with("W/")) {
            candidate.remove_prefix(2);
        }
        if (candidate == etag) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Everything derived from content is computed before content is moved into identity at the end.
// Moving it earlier would leave the hash, the CSP and the compressed copies working on an empty
// string.
StaticAsset make_asset(const std::string& key, std::string content) {
    StaticAsset asset;
    asset.content_type = content_type_for(key);
    asset.etag = etag_of(content);
    asset.immutable = is_hashed_asset(key);
    if (asset.content_type.starts_with("text/html")) {
        // Only HTML pages get a policy, and serve treats a non-empty policy as the signal to add
        // the other page-security headers.
        asset.content_security_policy = content_security_policy(inline_script_hashes(content));
    }
    if (is_compressible(asset.content_type)) {
        if (auto br = brotli_compress(content); worth_keeping(br, content)) {
            asset.brotli = std::make_shared<const std::string>(std::move(br));
        }
        if (auto gz = gzip_compress(content); worth_keeping(gz, content)) {
            asset.gzip = std::make_shared<const std::string>(std::move(gz));
        }
    }
    asset.identity = std::make_shared<const std::string>(std::move(content));
    return asset;
}

} // namespace

std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Example: "a%2Fb" becomes "a/b", while "%4" at the end, "%zz" or "%00" makes the whole
        // result nullopt.
        if (i + 2 >= text.size() || std::isxdigit(static_cast<unsigned char>(text[i + 1])) == 0 ||
            std::isxdigit(static_cast<unsigned char>(text[i + 2])) == 0) {
            return std::nullopt;
        }
        const auto value = std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16);
        if (value == 0) {
            return std::nullopt;
        }
        out += static_cast<char>(value);
        i += 2;
    }
    return out;
}

std::string content_type_for(std::string_view filename) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 20> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"},
        {".map", "application/json; charset=utf-8"},
        {".webmanifest", "application/manifest+json; charset=utf-8"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain; charset=utf-8"},
        {".xml", "application/xml; charset=utf-8"},
        {".wasm", "application/wasm"},
        {".dmg", "application/x-apple-diskimage"},
    }};
    const auto dot = filename.rfind('.');
    if (dot != std::string_view::npos) {
        // The extension is lowercased, so "photo.JPG" is image/jpeg. A name with no dot, or with
        // an unlisted extension, gets application/octet-stream.
        const auto extension = lowercase(filename.substr(dot));
        for (const auto& [ext, type] : types) {
            if (extension == ext) {
                return std::string(type);
            }
        }
    }
    return "application/octet-stream";
}

std::vector<std::string> inline_script_hashes(std::string_view html) {
    // The search runs on a lowercased copy so it catches <SCRIPT and </Script. tolower maps byte
    // for byte, so offsets found there index the original html, whose exact bytes are hashed.
    const auto lower = lowercase(html);
    std::vector<std::string> hashes;
    std::size_t position = 0;
    while ((position = lower.find("<script", position)) != std::string::npos) {
        const auto tag_end = lower.find('>', position);
        if (tag_end == std::string::npos) {
            break;
        }
        const auto close = lower.find("</script", tag_end);
        if (close == std::string::npos) {
            break;
        }
        const auto tag = std::string_view(lower).substr(position, tag_end - position);
        // Tags with a src attribute preceded by a space, tab or newline are external scripts and
        // get no hash.
        const bool has_src = tag.find(" src=") != std::string_view::npos ||
                             tag.find("\tsrc=") != std::string_view::npos ||
                             tag.find("\nsrc=") != std::string_view::npos;
        if (!has_src) {
            const auto body = html.substr(tag_end + 1, close - tag_end - 1);
            std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
            crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(body.data()),
                               body.size());
            hashes.push_back("'sha256-" + base64(digest.data(), digest.size()) + "'");
        }
        // The search resumes past the first character of the closing tag, so the next <script is
        // never looked for inside this script's body.
        position = close + 1;
    }
    return hashes;
}

std::string content_security_policy(const std::vector<std::string>& script_hashes) {
    // 'wasm-unsafe-eval' lets the page compile WebAssembly without allowing eval for scripts.
    std::string script_src = "script-src 'self' 'wasm-unsafe-eval'";
    for (const auto& hash : script_hashes) {
        script_src += ' ';
        script_src += hash;
    }
    return "default-src 'self'; " + script_src +
           "; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:; "
           "font-src 'self' data:; connect-src 'self'; media-src 'self' data: blob:; "
           "worker-src 'self' blob:; object-src 'none'; base-uri 'self'; form-action 'self'; "
           "frame-ancestors 'none'";
}

bool accepts_encoding(std::string_view accept_encoding, std::string_view coding) {
    // Coding names are compared in lowercase, and callers pass the coding already lowercase, as
    // "br" and "gzip".
    const auto header = lowercase(accept_encoding);
    std::string_view rest = header;
    while (!rest.empty()) {
        const auto comma = rest.find(',');
        auto item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
        const auto semicolon = item.find(';');
        auto name = item.substr(0, semicolon);
        while (!name.empty() && name.front() == ' ') {
            name.remove_prefix(1);
        }
        while (!name.empty() && name.back() == ' ') {
            name.remove_suffix(1);
        }
        if (name != coding) {
            continue;
        }
        if (semicolon == std::string_view::npos) {
            return true;
        }
        auto params = item.substr(semicolon + 1);
        std::string compact;
        std::copy_if(params.begin(), params.end(), std::back_inserter(compact),
                     [](char c) { return c != ' '; });
        // q=0, q=0.0, q=0.00 … refuse the coding.
        if (compact.starts_with("q=0") && compact.find_first_not_of("0.", 3) == std::string::npos) {
            return false;
        }
        // Any other parameter, or a q above zero, accepts the coding. Only the first item naming
        // the coding is considered.
        return true;
    }
    return false;
}

StaticFiles StaticFiles::load(const fs::path& root) {
    StaticFiles files;
    std::error_code ec;
    // A missing root is not fatal: the set stays empty and every static request is then a 404.
    if (!fs::is_directory(root, ec)) {
        log::warn("web root " + root.string() + " is not a folder; the web app is not served");
        return files;
    }
    // The first iteration error ends the walk, keeping whatever was loaded up to that point.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        // generic_string uses forward slashes on every platform, matching URL paths. Keys whose
        // relative path fails or points outside the root are skipped.
        const auto key = fs::relative(it->path(), root, ec).generic_string();
        if (ec || key.empty() || key.starts_with("..")) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        files.m_assets.emplace(key, make_asset(key, std::move(content)));
    }
    log::info("web root " + root.string() + ": " + std::to_string(files.m_assets.size()) +
              " files");
    return files;
}

const StaticAsset* StaticFiles::resolve(std::string_view target) const {
    const auto decoded = percent_decode(path_of(target));
    std::string key = decoded.value_or("");
    // One trailing slash is dropped and all leading ones, so "/docs/" looks up "docs", then
    // "docs.html", then "docs/index.html".
    if (key.ends_with('/')) {
        key.pop_back();
    }
    while (key.starts_with('/')) {
        key.erase(0, 1);
    }
    // An undecodable path also ends up empty here, and so resolves to the main page.
    if (key.empty()) {
        key = "index.html";
    }
    for (const auto& candidate :
         {key, key + ".html", key + "/index.html", std::string("index.html")}) {
        if (auto found = m_assets.find(candidate); found != m_assets.end()) {
            return &found->second;
        }
    }
    return nullptr;
}

Response StaticFiles::serve(const Request& request, std::string_view target) const {
    const auto* asset = resolve(target);
    if (asset == nullptr) {
        return make_response(http::status::not_found, "text/plain; charset=utf-8", "Not found\n",
                             request.version());
    }
    Response response{http::status::ok, request.version()};
    response.set(http::field::content_type, asset->content_type);
    // A content-hashed asset changes its name when its bytes change, so it can be cached for a
    // year. Everything else is revalidated on each request by ETag.
    response.set(http::field::cache_control,
                 asset->immutable ? "public, max-age=31536000, immutable" : "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    if (!asset->content_security_policy.empty()) {
        response.set("Content-Security-Policy", asset->content_security_policy);
        response.set("Referrer-Policy", "strict-origin-when-cross-origin");
        response.set("X-Frame-Options", "DENY");
        response.set("Cross-Origin-Opener-Policy", "same-origin");
        response.set("Permissions-Policy", "camera=(), microphone=(), geolocation=()");
    }

    auto body = asset->identity;
    std::string etag = asset->etag;
    // Vary is sent only when a compressed copy exists, since otherwise the body never depends on
    // Accept-Encoding.
    if (asset->brotli || asset->gzip) {
        response.set(http::field::vary, "Accept-Encoding");
        const auto accepted = request[http::field::accept_encoding];
        if (asset->brotli && accepts_encoding(accepted, "br")) {
            body = asset->brotli;
            response.set(http::field::content_encoding, "br");
            // The coding goes inside the quotes: "abc" becomes "abc-br", so each encoded form has
            // its own validator.
            etag.insert(etag.size() - 1, "-br");
        } else if (asset->gzip && accepts_encoding(accepted, "gzip")) {
            body = asset->gzip;
            response.set(http::field::content_encoding, "gzip");
            etag.insert(etag.size() - 1, "-gz");
        }
    }
    response.set(http::field::etag, etag);

    if (etag_matches(request[http::field::if_none_match], etag)) {
        response.result(http::status::not_modified);
        // A 304 has no body, so the Content-Encoding header is removed while the ETag and Vary
        // stay.
        response.erase(http::field::content_encoding);
        return response;
    }
    // HEAD gets the same Content-Length as GET but no body.
    response.content_length(body->size());
    if (request.method() != http::verb::head) {
        response.body() = std::move(body);
    }
    return response;
}

} // namespace tidewell::server
