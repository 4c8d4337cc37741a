/*
 * Gives the tests a small HTTP client for reaching the server binary over loopback. send opens a
 * fresh TCP connection for each call, writes one HTTP/1.1 request, reads one complete response
 * into an HttpResult and shuts the socket down. send_json and get only add a Content-Type or a
 * bearer Authorization header before handing off to send. sign_up builds on send_json to create an
 * account and return its token. Each call owns its io_context and stream and nothing is shared
 * between calls, so several threads can call at once.
 */
#include "http_client.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>

namespace tidewell::server::testing {

namespace asio = boost::asio;
namespace beast = boost::beast;

HttpResult send(std::uint16_t port, const HttpCall& call) {
    asio::io_context ioc;
    beast::tcp_stream stream(ioc);
    // This one deadline covers connect, write and read, so a hung server fails the test after 30 s
    // instead of blocking forever.
    stream.expires_after(std::chrono::seconds(30));
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));

    http::request<http::string_body> request{call.method, call.target, 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : call.headers) {
        request.set(name, value);
    }
    // POST and PUT always get a body and Content-Length, so an empty body still sends
    // Content-Length: 0. A bodyless GET sends no length at all.
    if (!call.body.empty() || call.method == http::verb::post || call.method == http::verb::put) {
        request.body() = call.body;
        request.prepare_payload();
    }
    http::write(stream, request);

    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    // Raised well above Beast's default limit so that multi-megabyte bodies, such as a state near
    // 2 MiB read back by a test, arrive whole.
    parser.body_limit(std::uint64_t{64} * 1024 * 1024);
    if (call.method == http::verb::head) {
        // A HEAD response states a Content-Length but carries no body, and skip stops the parser
        // from waiting for those bytes.
        parser.skip(true);
    }
    http::read(stream, buffer, parser);
    auto response = parser.release();

    HttpResult result;
    result.status = response.result_int();
    for (const auto& field : response.base()) {
        result.headers.insert(field.name_string(), field.value());
    }
    result.body = std::move(response.body());
    // Shutdown errors are ignored because the response is already in hand.
    beast::error_code ec;
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    return result;
}

HttpResult send_json(std::uint16_t port, http::verb method, const std::string& target,
                     const std::string& body, const std::string& token) {
    HttpCall call{method, target, body, {{"Content-Type", "application/json"}}};
    if (!token.empty()) {
        call.headers["Authorization"] = "Bearer " + token;
    }
    return send(port, call);
}

HttpResult get(std::uint16_t port, const std::string& target, const std::string& token) {
    HttpCall call{http::verb::get, target, {}, {}};
    if (!token.empty()) {
        call.headers["Authorization"] = "Bearer " + token;
    }
    return send(port, call);
}

} // namespace tidewell::server::testing

namespace tidewell::server::testing {

std::string sign_up(std::uint16_t port, const std::string& email, const std::string& password) {
    const auto body =
        boost::json::serialize(boost::json::object{{"email", email}, {"password", password}});
    const auto result = send_json(port, http::verb::post, "/api/auth/signup", body);
    // This throws instead of asserting so it can run outside a test body; the message carries the
    // status and body the server returned.
    if (result.status != 201) {
        throw std::runtime_error("sign-up failed: " + std::to_string(result.status) + " " +
                                 result.body);
    }
    return std::string(result.json().at("token").as_string());
}

} // namespace tidewell::server::testing
