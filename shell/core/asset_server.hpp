#pragma once
// Answers requests to the shell's own origin from the embedded asset table.
#include "core/content_policy.hpp"
#include "core/embedded_assets.hpp"
#include "core/result.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tidewell::shell {

struct AssetResponse {
    std::string path; // the table key that answered
    std::string content_type;
    std::string body;
    std::optional<std::string> content_security_policy; // HTML pages only
};

// The table entry for a request path ("/privacy/?x#y"): cut at "?" or "#",
// percent-decode, drop one trailing "/", then try the path, path + ".html",
// path + "/index.html" and finally "/index.html".
[[nodiscard]] const AssetEntry* resolve_asset(const EmbeddedAssets& assets,
                                              std::string_view request_path);

[[nodiscard]] std::string_view content_type_for(std::string_view path);

[[nodiscard]] Result<AssetResponse> serve_asset(const EmbeddedAssets& assets,
                                                std::string_view request_path,
                                                const PolicySources& policy);

} // namespace tidewell::shell
