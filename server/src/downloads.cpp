/*
 * Serves files from one folder under /downloads/. The constructor resolves the folder once, and
 * locate turns a URL path into a checked file inside it. serve streams that file as an attachment.
 * If the folder was empty, missing or not a directory, locate always fails and every request gets
 * a plain-text 404.
 */
#include "downloads.hpp"

#include "api_error.hpp"
#include "static_files.hpp"

#include <algorithm>

namespace tidewell::server {
namespace {

namespace fs = std::filesystem;

// An empty segment is refused, so "a//b" fails, while a trailing slash ends the loop before any
// empty segment is read.
bool is_safe_segment(std::string_view segment) {
    return !segment.empty() && segment != "." && segment != ".." &&
           segment.find('\\') == std::string_view::npos;
}

Response not_found(const Request& request) {
    return make_response(http::status::not_found, "text/plain; charset=utf-8", "Not found\n",
                         request.version());
}

} // namespace

Downloads::Downloads(const fs::path& root) {
    std::error_code ec;
    if (root.empty()) {
        return;
    }
    // The root is canonical, so the prefix comparison in locate works on resolved paths.
    auto canonical = fs::canonical(root, ec);
    if (!ec && fs::is_directory(canonical, ec)) {
        m_root = canonical;
    }
}

std::optional<fs::path> Downloads::locate(std::string_view relative) const {
    if (!m_root) {
        return std::nullopt;
    }
    const auto decoded = percent_decode(relative);
    if (!decoded) {
        return std::nullopt;
    }
    fs::path candidate = *m_root;
    std::string_view rest = *decoded;
    // Splits on '/' after decoding, so an encoded "%2F" becomes a separator and is checked like
    // one.
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto segment = rest.substr(0, slash);
        if (!is_safe_segment(segment)) {
            return std::nullopt;
        }
        candidate /= segment;
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
    std::error_code ec;
    auto resolved = fs::canonical(candidate, ec);
    // An empty path resolves to the root itself, which is not a regular file, so it is a 404.
    if (ec || !fs::is_regular_file(resolved, ec)) {
        return std::nullopt;
    }
    // A symbolic link inside the folder may still point outside it.
    const auto root_text = m_root->string() + "/";
    if (!resolved.string().starts_with(root_text)) {
        return std::nullopt;
    }
    return resolved;
}

Reply Downloads::serve(const Request& request, std::string_view path) const {
    constexpr std::string_view prefix = "/downloads/";
    // Drops as many leading characters as the prefix has, without comparing them to it; a shorter
    // path leaves an empty remainder and a 404.
    const auto file = locate(path.substr(std::min(prefix.size(), path.size())));
    if (!file) {
        return not_found(request);
    }
    boost::beast::error_code ec;
    http::file_body::value_type body;
    body.open(file->c_str(), boost::beast::file_mode::scan, ec);
    if (ec) {
        return not_found(request);
    }
    FileResponse response{http::status::ok, request.version()};
    response.set(http::field::content_type, content_type_for(file->filename().string()));
    const auto name = file->filename().string();
    // The name is quoted only when it holds no quote, backslash or control character; otherwise it
    // is a bare "attachment".
    const bool quotable = std::none_of(name.begin(), name.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    response.set(http::field::content_disposition,
                 quotable ? "attachment; filename=\"" + name + "\"" : std::string("attachment"));
    response.set(http::field::cache_control, "no-cache");
    response.set("X-Content-Type-Options", "nosniff");
    // Content-Length is set from the open file, so a HEAD answer reports the size while sending no
    // body.
    response.content_length(body.size());
    if (request.method() != http::verb::head) {
        response.body() = std::move(body);
    }
    return response;
}

} // namespace tidewell::server
