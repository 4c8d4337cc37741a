/*
 * Serves the shell's embedded front end. A request path is normalised and looked up in the
 * EmbeddedAssets table under several candidate keys, with the main page as the last fallback. The
 * entry's brotli-stored body is then decompressed and given a content type by extension. HTML
 * pages also get a content security policy built from their stored script hashes.
 */
#include "core/asset_server.hpp"

#include "core/text.hpp"

#include <array>
#include <utility>

namespace tidewell::shell {

namespace {

// The last-resort key, and also what an empty or bare "/" path becomes.
constexpr std::string_view main_page = "/index.html";

bool ends_with(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// For example "/privacy/?x#y" is cut to "/privacy/" and becomes "/privacy", "" and "/" become
// "/index.html", and "about" gains a leading slash. Only one trailing slash is dropped, so "/a//"
// stays "/a/".
std::string normalised_request_path(std::string_view request_path) {
    request_path = request_path.substr(0, request_path.find_first_of("?#"));
    // Decoding after the cut means an encoded "%3F" stays part of the path instead of starting a
    // query.
    std::string path = text::percent_decode(request_path);
    if (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
    if (path.empty()) {
        return std::string(main_page);
    }
    if (path.front() != '/') {
        path.insert(path.begin(), '/');
    }
    return path;
}

} // namespace

const AssetEntry* resolve_asset(const EmbeddedAssets& assets, std::string_view request_path) {
    const std::string path = normalised_request_path(request_path);
    // For example "/privacy" tries "/privacy", then "/privacy.html", then "/privacy/index.html";
    // the first key present wins.
    for (const auto& candidate : {path, path + ".html", path + "/index.html"}) {
        if (const AssetEntry* entry = assets.find(candidate)) {
            return entry;
        }
    }
    // This is null only when the table lacks a main page; serve_asset turns that into an error.
    return assets.find(main_page);
}

// Unlike the server's table, the suffix match here is case-sensitive and adds no charset. The
// first match wins, and "a.woff2" does not end in ".woff", so the order is harmless.
std::string_view content_type_for(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 10> types = {{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".woff", "font/woff"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain"},
        {".xml", "application/xml"},
    }};
    for (const auto& [extension, type] : types) {
        if (ends_with(path, extension)) {
            return type;
        }
    }
    return "application/octet-stream";
}

Result<AssetResponse> serve_asset(const EmbeddedAssets& assets, std::string_view request_path,
                                  const PolicySources& policy) {
    const AssetEntry* entry = resolve_asset(assets, request_path);
    if (entry == nullptr) {
        return make_error("the front end holds no page for " + std::string(request_path));
    }
    // The table keeps only brotli bytes, so each response decompresses them again.
    auto body = brotli_decompress(entry->brotli);
    if (!body) {
        return make_error(body.error());
    }
    // The reported path is the key that answered, which may be "/index.html" for an unknown
    // request.
    AssetResponse response{std::string(entry->path), std::string(content_type_for(entry->path)),
                           std::move(body).value(), std::nullopt};
    if (ends_with(entry->path, ".html")) {
        response.content_security_policy = content_policy(policy, entry->script_hashes);
    }
    return response;
}

} // namespace tidewell::shell
