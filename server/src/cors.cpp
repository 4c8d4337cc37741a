/*
 * Grants cross-origin access only when the request's Origin header equals the one configured
 * origin exactly. An empty configured origin grants none. Every decorated answer carries Vary:
 * Origin so caches keep per-origin copies. preflight answers OPTIONS requests, refusing other
 * origins with a 403 JSON error.
 */
#include "cors.hpp"

#include "api_error.hpp"

namespace tidewell::server {

bool Cors::allows(const Request& request) const {
    const auto origin = request[http::field::origin];
    return !m_allowed_origin.empty() && origin == m_allowed_origin;
}

void Cors::decorate(http::response_header<>& response, const Request& request) const {
    response.set(http::field::vary, "Origin");
    if (!allows(request)) {
        return;
    }
    response.set(http::field::access_control_allow_origin, m_allowed_origin);
    // Without this header, a page on the allowed origin could not read the wait time of a 429.
    response.set(http::field::access_control_expose_headers, "Retry-After");
}

Response Cors::preflight(const Request& request) const {
    if (!allows(request)) {
        auto refused =
            error_response(ApiError(http::status::forbidden, "This origin may not call the API."));
        refused.set(http::field::vary, "Origin");
        return refused;
    }
    auto response = empty_response(http::status::no_content);
    decorate(response.base(), request);
    response.set(http::field::access_control_allow_methods, "GET, POST, PUT, DELETE, OPTIONS");
    response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
    // Browsers may cache this preflight for 600 seconds.
    response.set(http::field::access_control_max_age, "600");
    return response;
}

} // namespace tidewell::server
