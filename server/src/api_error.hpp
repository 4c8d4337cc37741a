#pragma once

#include "http_types.hpp"
#include "json.hpp"
#include "result.hpp"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace tidewell::server {

// A failure a handler reports to the client: a status and a text the user can read.
// Handlers throw it; the dispatcher turns it into {"error": ...} in one place.
class ApiError : public std::runtime_error {
public:
    ApiError(http::status status, const std::string& message,
             std::optional<std::chrono::seconds> retry_after = std::nullopt)
        : std::runtime_error(message), m_status(status), m_retry_after(retry_after) {}

    [[nodiscard]] http::status status() const { return m_status; }
    [[nodiscard]] std::optional<std::chrono::seconds> retry_after() const { return m_retry_after; }

private:
    http::status m_status;
    std::optional<std::chrono::seconds> m_retry_after;
};

// The generic text of a 500 answer; the detail goes to the log only.
inline constexpr const char* kInternalErrorText =
    "Something went wrong on our side. Please try again.";

Response make_response(http::status status, std::string_view content_type, std::string body,
                       unsigned version = 11);
Response json_response(http::status status, const json::value& body);
Response empty_response(http::status status);
Response error_response(const ApiError& error);

// Maps a storage or other module error onto what the client sees.
[[noreturn]] void throw_api_error(const Error& error);

} // namespace tidewell::server
