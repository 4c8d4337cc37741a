/*
 * Matches a method and path against the routes in the order they were added. Paths split into
 * non-empty segments. A route fits when the counts are equal and each literal segment is equal,
 * while ":name" segments take any value. The first fitting route with the same method wins. If
 * only other methods fit, their names make the Allow list.
 */
#include "router.hpp"

#include <algorithm>

namespace tidewell::server {
namespace {

// Empty segments are dropped, so "/a//b/" and "a/b" both give ["a", "b"], and "/" gives none.
std::vector<std::string> split_path(std::string_view path) {
    std::vector<std::string> segments;
    std::size_t start = 0;
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (end > start) {
            segments.emplace_back(path.substr(start, end - start));
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return segments;
}

bool segments_match(const std::vector<std::string>& pattern, const std::vector<std::string>& path,
                    std::map<std::string, std::string, std::less<>>* params) {
    if (pattern.size() != path.size()) {
        return false;
    }
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i].starts_with(':')) {
            if (params != nullptr) {
                (*params)[pattern[i].substr(1)] = path[i];
            }
        } else if (pattern[i] != path[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

void Router::add(http::verb method, std::string_view pattern, Handler handler) {
    m_routes.push_back({method, split_path(pattern), std::move(handler)});
}

Router::Match Router::match(http::verb method, RequestContext& context) const {
    // A trailing slash names the same resource.
    const auto segments = split_path(context.path);
    std::vector<http::verb> allowed;
    for (const auto& route : m_routes) {
        // The shape is checked first with no params, so routes of other methods never write into
        // context.params.
        if (!segments_match(route.segments, segments, nullptr)) {
            continue;
        }
        if (route.method == method) {
            segments_match(route.segments, segments, &context.params);
            return Found{&route.handler};
        }
        allowed.push_back(route.method);
    }
    if (allowed.empty()) {
        return NotFound{};
    }
    // GET and PUT routes on a path, asked with DELETE, give "OPTIONS, GET, PUT".
    std::string allow = "OPTIONS";
    for (const auto verb : allowed) {
        allow += ", ";
        allow += http::to_string(verb);
    }
    return MethodNotAllowed{allow};
}

} // namespace tidewell::server
