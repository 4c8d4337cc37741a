/*
 * Builds the Content-Security-Policy header value from the configured hosts and the page's
 * inline-script hashes. Each directive's source list starts from 'self' and the app origin, gets
 * the fixed and configured hosts appended, and is rendered by directive as the name followed by
 * space-separated sources; content_policy then joins the directives with "; ".
 */
#include "core/content_policy.hpp"

namespace tidewell::shell {

namespace {

void append_all(std::vector<std::string>& into, const std::vector<std::string>& sources) {
    into.insert(into.end(), sources.begin(), sources.end());
}

std::string directive(std::string_view name, const std::vector<std::string>& sources) {
    std::string out(name);
    for (const auto& source : sources) {
        out += ' ';
        out += source;
    }
    return out;
}

} // namespace

std::string url_authority(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return {};
    }
    const auto rest = url.substr(scheme_end + 3);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

std::string content_policy(const PolicySources& sources,
                           std::span<const std::string_view> script_hashes) {
    const std::string self = "'self'";
    const std::vector<std::string> default_src = {self, sources.app_origin};

    std::vector<std::string> connect_src = default_src;
    append_all(connect_src, {"http://localhost:*", "http://127.0.0.1:*", "ws://localhost:*",
                             "ws://127.0.0.1:*"});
    // An empty or scheme-less service URL adds no https: or wss: entries at all, rather than a
    // bare scheme with no host.
    if (const auto service = url_authority(sources.service_base_url); !service.empty()) {
        append_all(connect_src, {"https://" + service, "wss://" + service});
    }
    append_all(connect_src, sources.scene_asset_hosts);
    append_all(connect_src, sources.scene_api_hosts);
    append_all(connect_src, sources.package_cdn);

    std::vector<std::string> img_src = {self, sources.app_origin, "data:", "blob:"};
    append_all(img_src, sources.scene_asset_hosts);
    append_all(img_src, sources.package_cdn);

    std::vector<std::string> media_src = {self, sources.app_origin, "blob:", "data:"};
    append_all(media_src, sources.scene_asset_hosts);

    const std::vector<std::string> style_src = {self, "'unsafe-inline'", sources.app_origin};

    // No 'unsafe-inline' here: inline scripts run only by their hash, so a
    // page without known inline scripts runs none, and an injected one never.
    std::vector<std::string> script_src = {self, "'wasm-unsafe-eval'", sources.app_origin};
    // Each hash is copied as given, so it must already be a quoted source such as 'sha256-…'.
    for (const auto hash : script_hashes) {
        script_src.emplace_back(hash);
    }

    std::vector<std::string> font_src = {self, sources.app_origin, "data:"};
    append_all(font_src, sources.package_cdn);

    const std::vector<std::string> directives = {
        directive("default-src", default_src),
        directive("connect-src", connect_src),
        directive("img-src", img_src),
        directive("media-src", media_src),
        directive("style-src", style_src),
        directive("script-src", script_src),
        directive("worker-src", {self, "blob:"}),
        directive("font-src", font_src),
    };
    // Separators go only between directives, so the result has no leading or trailing "; ".
    std::string policy;
    for (const auto& d : directives) {
        if (!policy.empty()) {
            policy += "; ";
        }
        policy += d;
    }
    return policy;
}

} // namespace tidewell::shell
