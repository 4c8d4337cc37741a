#pragma once

#include "http_types.hpp"

#include <string>

namespace tidewell::server {

// Cross-origin access to the API for exactly one origin: the desktop page's. Other
// origins get no CORS headers, so browsers keep their pages from reading answers.
class Cors {
public:
    explicit Cors(std::string allowed_origin) : m_allowed_origin(std::move(allowed_origin)) {}

    [[nodiscard]] bool allows(const Request& request) const;
    void decorate(http::response_header<>& response, const Request& request) const;
    // The answer to an OPTIONS request.
    [[nodiscard]] Response preflight(const Request& request) const;

private:
    std::string m_allowed_origin;
};

} // namespace tidewell::server
