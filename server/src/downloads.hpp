#pragma once

#include "http_types.hpp"

#include <filesystem>
#include <optional>

namespace tidewell::server {

// Files of one configured folder under /downloads/, streamed from disk. A path that
// leaves the folder (by "..", an absolute part or a symbolic link) is not found.
class Downloads {
public:
    explicit Downloads(const std::filesystem::path& root);

    [[nodiscard]] Reply serve(const Request& request, std::string_view path) const;

    // The file a request path below /downloads/ names, if it lies inside the folder.
    [[nodiscard]] std::optional<std::filesystem::path> locate(std::string_view relative) const;

private:
    std::optional<std::filesystem::path> m_root; // canonical; none when not configured
};

} // namespace tidewell::server
