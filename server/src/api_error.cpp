/*
 * Builds the HTTP answers handlers return and maps module errors onto client-facing ApiErrors.
 * make_response is the single place that sets the body and Content-Length; json_response and
 * error_response go through it. throw_api_error gives the client the error's own message for
 * invalid, conflict and not-found errors, but for unavailable and internal errors it logs the
 * detail and sends a fixed text instead.
 */
#include "api_error.hpp"

#include "logging.hpp"

#include <memory>

namespace tidewell::server {

Response make_response(http::status status, std::string_view content_type, std::string body,
                       unsigned version) {
    Response response{status, version};
    response.set(http::field::content_type, content_type);
    // The body is held behind a shared pointer to an immutable string, moved in rather than
    // copied.
    response.body() = std::make_shared<const std::string>(std::move(body));
    // Sets Content-Length from the stored body. A header set on the response after this call does
    // not change it.
    response.prepare_payload();
    return response;
}

Response json_response(http::status status, const json::value& body) {
    return make_response(status, "application/json; charset=utf-8", json::serialize(body));
}

Response empty_response(http::status status) {
    // Always HTTP/1.1, because there is no request version to echo here.
    Response response{status, 11};
    response.prepare_payload();
    return response;
}

Response error_response(const ApiError& error) {
    auto response = json_response(error.status(), json::object{{"error", error.what()}});
    if (error.retry_after()) {
        // Retry-After is written as a whole number of seconds, for example 42 for a 42-second
        // wait.
        response.set(http::field::retry_after, std::to_string(error.retry_after()->count()));
    }
    return response;
}

void throw_api_error(const Error& error) {
    switch (error.kind) {
    case ErrorKind::invalid:
        throw ApiError(http::status::bad_request, error.message);
    case ErrorKind::conflict:
        throw ApiError(http::status::conflict, error.message);
    case ErrorKind::not_found:
        throw ApiError(http::status::not_found, error.message);
    case ErrorKind::unavailable:
        log::error("service unavailable: " + error.message);
        throw ApiError(http::status::service_unavailable,
                       "The service is busy. Please try again in a moment.");
    case ErrorKind::internal:
        // Falls through to the generic 500 below, as does any kind value not listed in the switch.
        break;
    }
    log::error("internal error: " + error.message);
    throw ApiError(http::status::internal_server_error, kInternalErrorText);
}

} // namespace tidewell::server
