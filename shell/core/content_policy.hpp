#pragma once
// The Content-Security-Policy sent with every HTML page of the shell's origin.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::shell {

struct PolicySources {
    std::string app_origin;       // the embedded front end, e.g. "tidewell://app"
    std::string service_base_url; // the Service; allowed over https: and wss:
    // The 3D scene service: scene-file host and its domain's subdomains (also
    // images and media), then its API hosts (requests only). Empty by default.
    std::vector<std::string> scene_asset_hosts;
    std::vector<std::string> scene_api_hosts;
    std::vector<std::string> package_cdn; // empty by default
};

// "host[:port]" of an absolute URL, or empty when it has none.
[[nodiscard]] std::string url_authority(std::string_view url);

[[nodiscard]] std::string content_policy(const PolicySources& sources,
                                         std::span<const std::string_view> script_hashes);

} // namespace tidewell::shell
