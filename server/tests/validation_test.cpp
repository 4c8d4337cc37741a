/*
 * Table tests for the request validation helpers: email normalisation, password length, JSON body
 * parsing by content type, and which JSON kinds a state field accepts. status_of turns the
 * ApiError that parse_json_body throws into its HTTP status, or 200 when nothing is thrown.
 */
#include "api_error.hpp"
#include "state_api.hpp"
#include "validation.hpp"

#include <gtest/gtest.h>

namespace tidewell::server {
namespace {

TEST(Email, NormalizesPlausibleAddresses) {
    // Addresses are trimmed and lowercased. A result needs exactly one "@", a non-empty local
    // part, a dotted domain with no empty label, and no inner space. 250 letters plus "@x.io"
    // makes 255 characters, which is refused as too long.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"ann@example.com", "ann@example.com"},
        {"  Ann.Lee@Example.COM \t", "ann.lee@example.com"},
        {"a+tag@sub.example.org", "a+tag@sub.example.org"},
        {"", std::nullopt},
        {"ann", std::nullopt},
        {"@example.com", std::nullopt},
        {"ann@", std::nullopt},
        {"ann@example", std::nullopt},
        {"ann@example.", std::nullopt},
        {"ann@.com", std::nullopt},
        {"ann@@example.com", std::nullopt},
        {"a@b@example.com", std::nullopt},
        {"ann lee@example.com", std::nullopt},
        {"ann@example..com", std::nullopt},
        {std::string(250, 'a') + "@x.io", std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(normalize_email(input), expected) << "input: '" << input << "'";
    }
}

TEST(Password, LengthIsCountedInCharactersBetween8And1024) {
    EXPECT_TRUE(password_problem("1234567").has_value());
    EXPECT_FALSE(password_problem("12345678").has_value());
    // Eight characters of two bytes each pass; four of them (eight bytes) do not.
    EXPECT_FALSE(password_problem("éééééééé").has_value());
    EXPECT_TRUE(password_problem("éééé").has_value());
    // Both bounds are inclusive: 1024 characters pass and 1025 fail.
    EXPECT_FALSE(password_problem(std::string(1024, 'x')).has_value());
    EXPECT_TRUE(password_problem(std::string(1025, 'x')).has_value());
}

// An empty content type means the header is left out, which tests the missing-header case.
Request json_request(const std::string& content_type, std::string body) {
    Request request{http::verb::post, "/api/auth/login", 11};
    if (!content_type.empty()) {
        request.set(http::field::content_type, content_type);
    }
    request.body() = std::move(body);
    return request;
}

// The parsed value is thrown away; only whether parsing throws, and with what status, matters
// here.
http::status status_of(const Request& request) {
    try {
        parse_json_body(request);
    } catch (const ApiError& error) {
        return error.status();
    }
    return http::status::ok;
}

// The media type matches case-insensitively and ignores parameters, but must be exactly
// application/json ("jsonx" fails with 415). Valid JSON that is not an object ("[1]") and an empty
// body both fail with 400.
TEST(JsonBody, RefusesWhatIsNotAJsonObject) {
    EXPECT_EQ(status_of(json_request("application/json", "{}")), http::status::ok);
    EXPECT_EQ(status_of(json_request("Application/JSON; charset=utf-8", "{}")), http::status::ok);
    EXPECT_EQ(status_of(json_request("", "{}")), http::status::unsupported_media_type);
    EXPECT_EQ(status_of(json_request("text/plain", "{}")), http::status::unsupported_media_type);
    EXPECT_EQ(status_of(json_request("application/jsonx", "{}")),
              http::status::unsupported_media_type);
    EXPECT_EQ(status_of(json_request("application/json", "{")), http::status::bad_request);
    EXPECT_EQ(status_of(json_request("application/json", "[1]")), http::status::bad_request);
    EXPECT_EQ(status_of(json_request("application/json", "")), http::status::bad_request);
}

TEST(StateField, AcceptsObjectsAndNullOnly) {
    // state_field gives back the serialised JSON text of an object, "null" for null and nullopt
    // when the key is absent. A number, string or array throws ApiError.
    const auto body =
        json::parse(R"({"state":{"a":[1,2]},"onboarding":null,"n":5,"s":"x","l":[]})").as_object();
    EXPECT_EQ(state_field(body, "state"), R"({"a":[1,2]})");
    EXPECT_EQ(state_field(body, "onboarding"), "null");
    EXPECT_EQ(state_field(body, "absent"), std::nullopt);
    for (const char* field : {"n", "s", "l"}) {
        EXPECT_THROW(state_field(body, field), ApiError) << field;
    }
}

} // namespace
} // namespace tidewell::server
