#pragma once

#include "http_types.hpp"

#include <boost/asio/awaitable.hpp>
#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace tidewell::server {

// A handler validates its request first and answers it; failures are thrown as ApiError.
using Handler = std::function<boost::asio::awaitable<Response>(RequestContext&)>;

// Maps (method, path) to handlers. Patterns are exact paths whose segments may be
// ":name" placeholders, e.g. "/api/ghost-agents/:id".
class Router {
public:
    void add(http::verb method, std::string_view pattern, Handler handler);

    struct Found {
        const Handler* handler;
    };
    struct MethodNotAllowed {
        std::string allow; // for the Allow header
    };
    struct NotFound {};
    using Match = std::variant<Found, MethodNotAllowed, NotFound>;

    // Fills context.params when the route has placeholders.
    Match match(http::verb method, RequestContext& context) const;

private:
    struct Route {
        http::verb method;
        std::vector<std::string> segments;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

} // namespace tidewell::server
