/*
 * Checks request bodies and account input. parse_json_body accepts only an application/json body
 * holding a JSON object, required_string takes one text field, normalize_email trims and
 * lower-cases a plausible address, and password_problem returns the message for a password of the
 * wrong length. Bad requests are thrown as ApiError with status 400 or 415.
 */
#include "validation.hpp"

#include "api_error.hpp"

#include <algorithm>
#include <cctype>

namespace tidewell::server {
namespace {

// Drops parameters after ';' and trailing spaces, then compares case-insensitively with the
// lower-case expected text: "Application/JSON; charset=utf-8" passes.
bool is_json_media_type(std::string_view content_type) {
    const auto semicolon = content_type.find(';');
    auto media = content_type.substr(0, semicolon);
    while (!media.empty() && media.back() == ' ') {
        media.remove_suffix(1);
    }
    constexpr std::string_view expected = "application/json";
    return media.size() == expected.size() &&
           std::equal(media.begin(), media.end(), expected.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so "é" in two bytes counts as
// one character.
std::size_t utf8_length(std::string_view text) {
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

} // namespace

json::object parse_json_body(const Request& request) {
    if (!is_json_media_type(request[http::field::content_type])) {
        throw ApiError(http::status::unsupported_media_type,
                       "Send the request body as JSON (Content-Type: application/json).");
    }
    boost::system::error_code ec;
    auto value = json::parse(request.body(), ec);
    if (ec) {
        throw ApiError(http::status::bad_request, "The request body is not valid JSON.");
    }
    if (!value.is_object()) {
        throw ApiError(http::status::bad_request, "The request body must be a JSON object.");
    }
    return std::move(value.as_object());
}

std::string required_string(const json::object& body, std::string_view field,
                            std::string_view what_is_missing) {
    const auto* value = body.if_contains(field);
    // JSON null is treated like a missing field.
    if (value == nullptr || value->is_null()) {
        throw ApiError(http::status::bad_request, std::string(what_is_missing));
    }
    if (!value->is_string()) {
        throw ApiError(http::status::bad_request,
                       "The field \"" + std::string(field) + "\" must be text.");
    }
    return std::string(value->as_string());
}

std::optional<std::string> normalize_email(std::string_view email) {
    const auto is_space = [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) != 0;
    };
    while (!email.empty() && is_space(email.front())) {
        email.remove_prefix(1);
    }
    while (!email.empty() && is_space(email.back())) {
        email.remove_suffix(1);
    }
    // Limits are in bytes after trimming; "a@b" passes this check but fails the dot check below.
    if (email.size() < 3 || email.size() > 254) {
        return std::nullopt;
    }
    const auto at = email.find('@');
    if (at == 0 || at == std::string_view::npos ||
        email.find('@', at + 1) != std::string_view::npos) {
        return std::nullopt;
    }
    if (std::any_of(email.begin(), email.end(),
                    [&](char c) { return is_space(c) || static_cast<unsigned char>(c) < 0x20; })) {
        return std::nullopt;
    }
    const auto domain = email.substr(at + 1);
    const auto dot = domain.rfind('.');
    // The domain "example.com" passes; "example.", ".com" and "a..b.c" fail.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == domain.size() ||
        domain.find("..") != std::string_view::npos) {
        return std::nullopt;
    }
    std::string normalized(email);
    std::transform(normalized.begin(), normalized.end(), normalized.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return normalized;
}

std::optional<std::string> password_problem(std::string_view password) {
    const auto length = utf8_length(password);
    if (length < kMinPasswordLength) {
        return "Password must be at least 8 characters.";
    }
    if (length > kMaxPasswordLength) {
        return "Password must be at most 1024 characters.";
    }
    return std::nullopt;
}

} // namespace tidewell::server
