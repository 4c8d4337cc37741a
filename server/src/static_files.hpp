#pragma once

#include "http_types.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tidewell::server {

// One file of the web app, read and compressed once at start-up.
struct StaticAsset {
    std::shared_ptr<const std::string> identity;
    std::shared_ptr<const std::string> brotli; // null when it would not be smaller
    std::shared_ptr<const std::string> gzip;
    std::string content_type;
    std::string etag;
    bool immutable = false;              // a content-hashed build asset
    std::string content_security_policy; // HTML pages only
};

// The built front end (web/dist), held in memory. Paths resolve as the page expects:
// the path itself, then with ".html", then with "/index.html", else the main page.
// Lookups only ever hit files found under the root at start-up, so no request path
// can leave the folder.
class StaticFiles {
public:
    static StaticFiles load(const std::filesystem::path& root);

    [[nodiscard]] const StaticAsset* resolve(std::string_view target) const;
    [[nodiscard]] Response serve(const Request& request, std::string_view target) const;
    [[nodiscard]] std::size_t size() const { return m_assets.size(); }

private:
    std::unordered_map<std::string, StaticAsset> m_assets; // keyed by path below the root
};

// "%xx" decoded; nothing when an escape is malformed or decodes to NUL.
std::optional<std::string> percent_decode(std::string_view text);

std::string content_type_for(std::string_view filename);

// The 'sha256-…' sources of the page's inline scripts, in document order.
std::vector<std::string> inline_script_hashes(std::string_view html);

std::string content_security_policy(const std::vector<std::string>& script_hashes);

// Whether the Accept-Encoding header admits the coding (a q of 0 refuses it).
bool accepts_encoding(std::string_view accept_encoding, std::string_view coding);

} // namespace tidewell::server
