#pragma once

#include "http_types.hpp"
#include "json.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tidewell::server {

// The body of a JSON call as an object; throws ApiError 415 (not application/json)
// or 400 (not JSON, or not an object).
json::object parse_json_body(const Request& request);

// A required text field; throws ApiError 400 when it is missing or not a string.
std::string required_string(const json::object& body, std::string_view field,
                            std::string_view what_is_missing);

// Trimmed and lower-cased when it looks like an address (one "@", a dot in the
// domain, no spaces, at most 254 characters); nothing otherwise.
std::optional<std::string> normalize_email(std::string_view email);

inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxPasswordLength = 1024;

// The text to show when the password cannot be used, counted in characters.
std::optional<std::string> password_problem(std::string_view password);

} // namespace tidewell::server
