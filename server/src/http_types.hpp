#pragma once

#include "shared_body.hpp"

#include <boost/beast/http.hpp>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace tidewell::server {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using Response = http::response<SharedBytesBody>;
using FileResponse = http::response<http::file_body>;

// What the session writes back: an answer held in memory, or a file streamed from disk.
using Reply = std::variant<Response, FileResponse>;

inline http::response_header<>& header_of(Reply& reply) {
    return std::visit([](auto& message) -> http::response_header<>& { return message.base(); },
                      reply);
}

// One request as the handlers see it.
struct RequestContext {
    const Request& request;
    std::string_view path;                                  // the target without its query
    std::string client_address;                             // the peer's IP address
    std::map<std::string, std::string, std::less<>> params; // named path segments of the route
};

// The target up to its query or fragment.
inline std::string_view path_of(std::string_view target) {
    const auto end = target.find_first_of("?#");
    return end == std::string_view::npos ? target : target.substr(0, end);
}

} // namespace tidewell::server
