#pragma once

#include <boost/beast/http.hpp>
#include <boost/json.hpp>
#include <cstdint>
#include <map>
#include <string>

namespace tidewell::server::testing {

namespace http = boost::beast::http;

struct HttpResult {
    unsigned status = 0;
    http::fields headers;
    std::string body;

    [[nodiscard]] boost::json::value json() const { return boost::json::parse(body); }
    [[nodiscard]] std::string header(std::string_view name) const {
        return std::string(headers[name]);
    }
};

struct HttpCall {
    http::verb method = http::verb::get;
    std::string target = "/";
    std::string body;
    std::map<std::string, std::string> headers;
};

// One request on a fresh connection to 127.0.0.1:port.
HttpResult send(std::uint16_t port, const HttpCall& call);

// JSON calls with an optional bearer token.
HttpResult send_json(std::uint16_t port, http::verb method, const std::string& target,
                     const std::string& body, const std::string& token = {});
HttpResult get(std::uint16_t port, const std::string& target, const std::string& token = {});

} // namespace tidewell::server::testing

namespace tidewell::server::testing {

// Signs up a fresh account and returns its token (fails the test otherwise).
std::string sign_up(std::uint16_t port, const std::string& email,
                    const std::string& password = "correct horse");

} // namespace tidewell::server::testing
