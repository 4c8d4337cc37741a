// The API against the real binary: accounts, the stored week, the error contract,
// CORS and the attempt limits.
#include "http_client.hpp"
#include "server_process.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace tidewell::server::testing {
namespace {

namespace json = boost::json;

// Serializing through boost::json escapes any quote or control character in either value, so a
// test input can never produce malformed JSON by accident.
std::string credentials(const std::string& email, const std::string& password) {
    return json::serialize(json::object{{"email", email}, {"password", password}});
}

// Every API error is a JSON object with a readable "error" text.
void expect_error_body(const HttpResult& result) {
    EXPECT_TRUE(result.header("Content-Type").starts_with("application/json")) << result.body;
    const auto body = json::parse(result.body);
    // ASSERT rather than EXPECT, because the at() calls that follow would throw on a non-object
    // body or a missing key.
    ASSERT_TRUE(body.is_object()) << result.body;
    ASSERT_TRUE(body.as_object().contains("error")) << result.body;
    EXPECT_FALSE(body.at("error").as_string().empty());
}

// One server process and one data directory serve the whole suite, so each test signs up its own
// addresses; reusing one would hit the 409 duplicate path. The per-address allowance is raised to
// 100000 so the many logins and sign-ups here never trip the 429 limit that ApiAttemptLimits tests
// on its own server.
class Api : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<TempDir>();
        // The web root points at a missing path because these tests only touch /api routes.
        s_server = std::make_unique<ServerProcess>(
            s_dir->path() / "data", std::vector<std::string>{"--web-root", "/nonexistent",
                                                             "--attempts-per-address", "100000"});
    }
    static void TearDownTestSuite() {
        // The server is reset first so its process stops, through the ServerProcess destructor,
        // before its data directory is removed.
        s_server.reset();
        s_dir.reset();
    }
    static std::uint16_t port() { return s_server->port(); }

    static std::unique_ptr<TempDir> s_dir;
    static std::unique_ptr<ServerProcess> s_server;
};
std::unique_ptr<TempDir> Api::s_dir;
std::unique_ptr<ServerProcess> Api::s_server;

// The sign-up address has padding and mixed case, and comes back trimmed and lowercased; a login
// with yet another casing reaches the same user. Every login issues a new token, and logging out
// one token leaves the other working, so sessions are per token, not per user.
TEST_F(Api, SignUpSignInWhoAmIAndSignOut) {
    auto signup = send_json(port(), http::verb::post, "/api/auth/signup",
                            credentials("  Flow.User@Example.COM ", "correct horse"));
    ASSERT_EQ(signup.status, 201U) << signup.body;
    const auto created = signup.json().as_object();
    const auto first_token = std::string(created.at("token").as_string());
    EXPECT_GE(first_token.size(), 43U); // 256 bits in base64url
    ASSERT_TRUE(created.at("user").at("id").is_int64());
    EXPECT_EQ(created.at("user").at("email").as_string(), "flow.user@example.com");

    auto me = get(port(), "/api/auth/me", first_token);
    ASSERT_EQ(me.status, 200U) << me.body;
    EXPECT_EQ(me.json().at("user"), created.at("user"));

    auto login = send_json(port(), http::verb::post, "/api/auth/login",
                           credentials("FLOW.user@example.com", "correct horse"));
    ASSERT_EQ(login.status, 200U) << login.body;
    const auto second_token = std::string(login.json().at("token").as_string());
    EXPECT_NE(second_token, first_token);
    EXPECT_EQ(login.json().at("user"), created.at("user"));

    auto logout = send_json(port(), http::verb::post, "/api/auth/logout", "{}", first_token);
    EXPECT_EQ(logout.status, 204U) << logout.body;
    EXPECT_EQ(get(port(), "/api/auth/me", first_token).status, 401U);
    EXPECT_EQ(get(port(), "/api/auth/me", second_token).status, 200U);
}

// The second address differs only in case, so the 409 shows that uniqueness is checked on the
// normalized address.
TEST_F(Api, AnEmailIsRegisteredOnceWhateverItsCase) {
    sign_up(port(), "twice@example.com");
    auto again = send_json(port(), http::verb::post, "/api/auth/signup",
                           credentials("TWICE@example.com", "another password"));
    EXPECT_EQ(again.status, 409U);
    expect_error_body(again);
}

// Comparing whole bodies, not just statuses, checks that the answer tells nothing about whether
// the address exists.
TEST_F(Api, WrongPasswordAndUnknownEmailGetTheSameAnswer) {
    sign_up(port(), "known@example.com");
    auto wrong_password = send_json(port(), http::verb::post, "/api/auth/login",
                                    credentials("known@example.com", "not the password"));
    auto unknown_email = send_json(port(), http::verb::post, "/api/auth/login",
                                   credentials("nobody@example.com", "not the password"));
    EXPECT_EQ(wrong_password.status, 401U);
    EXPECT_EQ(unknown_email.status, 401U);
    EXPECT_EQ(wrong_password.body, unknown_email.body);
    expect_error_body(unknown_email);
}

// A PUT may carry state, onboarding or both. A key left out keeps its stored value, and a key sent
// as null is cleared. Each key is replaced whole: after the writes with updatedAt 2 and then 3,
// the templates array from the first write is gone, so nothing is deep-merged.
TEST_F(Api, APartialWriteKeepsTheOtherKeyAndTheLastWriteWins) {
    const auto token = sign_up(port(), "state@example.com");
    auto empty = get(port(), "/api/state", token);
    ASSERT_EQ(empty.status, 200U);
    // A fresh account reads both keys as null instead of getting a 404.
    EXPECT_EQ(empty.json(), json::parse(R"({"state":null,"onboarding":null})"));

    // Every accepted write answers 204 with no body.
    auto put = [&](const std::string& body) {
        auto result = send_json(port(), http::verb::put, "/api/state", body, token);
        EXPECT_EQ(result.status, 204U) << result.body;
    };
    put(R"({"state":{"planner":{"updatedAt":1},"templates":[]}})");
    put(R"({"onboarding":{"completed":true,"habits":["sleep"]}})");
    EXPECT_EQ(get(port(), "/api/state", token).json(),
              json::parse(R"({"state":{"planner":{"updatedAt":1},"templates":[]},
                              "onboarding":{"completed":true,"habits":["sleep"]}})"));

    put(R"({"state":{"planner":{"updatedAt":2}}})");
    put(R"({"state":{"planner":{"updatedAt":3}},"onboarding":null})");
    EXPECT_EQ(get(port(), "/api/state", token).json(),
              json::parse(R"({"state":{"planner":{"updatedAt":3}},"onboarding":null})"));

    // Another user sees none of it.
    const auto other = sign_up(port(), "other-state@example.com");
    EXPECT_EQ(get(port(), "/api/state", other).json(),
              json::parse(R"({"state":null,"onboarding":null})"));
}

// The state value written is the 10-byte {"notes":" prefix, then 2097052 filler bytes, then the
// 2-byte "} closer, 2097064 bytes in all. That stays under 2097152 (2 MiB), while the 413 row
// below sends a full 2 MiB string. Comparing lengths on read-back shows nothing was cut off.
TEST_F(Api, AWeekJustUnderTheStateLimitIsStored) {
    const auto token = sign_up(port(), "big@example.com");
    const std::string filler(std::size_t{2} * 1024 * 1024 - 100, 'w');
    const auto body = R"({"state":{"notes":")" + filler + R"("}})";
    EXPECT_EQ(send_json(port(), http::verb::put, "/api/state", body, token).status, 204U);
    EXPECT_EQ(get(port(), "/api/state", token).json().at("state").at("notes").as_string().size(),
              filler.size());
}

// none sends no Authorization header, valid uses the token signed up for the test, and forged
// sends a well-formed bearer of 43 'A' characters that no session issued.
enum class Token { none, valid, forged };

// One row of the error table: how to build the request, plus the status expected back; name labels
// any failure.
struct BadRequest {
    const char* name;
    http::verb method;
    std::string target;
    std::string content_type;
    std::string body;
    Token token;
    unsigned status;
};

// The rows cover parse and shape errors (400), size caps (413), media type (415), authentication
// (401) and routing (404, 405). Some rows show which check comes first. The 65 KiB login also
// lacks a password yet gets 413, so size is checked before fields. The forged token on a valid
// write gets 401, not 400. Unknown paths and a GET on the login route get 404 and 405 even without
// a token.
TEST_F(Api, EveryBadRequestGetsAFittingStatusAndAnErrorText) {
    const auto token = sign_up(port(), "contract@example.com");
    const std::string json_type = "application/json";
    const std::vector<BadRequest> cases = {
        {"malformed JSON", http::verb::post, "/api/auth/login", json_type,
         "{\"email\":", Token::none, 400},
        {"body not an object", http::verb::post, "/api/auth/signup", json_type, "[1,2]",
         Token::none, 400},
        {"email of the wrong type", http::verb::post, "/api/auth/login", json_type,
         R"({"email":5,"password":"long enough"})", Token::none, 400},
        {"missing password", http::verb::post, "/api/auth/login", json_type,
         R"({"email":"a@example.com"})", Token::none, 400},
        {"short password", http::verb::post, "/api/auth/signup", json_type,
         R"({"email":"a@example.com","password":"short"})", Token::none, 400},
        {"implausible email", http::verb::post, "/api/auth/signup", json_type,
         R"({"email":"not-an-email","password":"long enough"})", Token::none, 400},
        {"state not an object", http::verb::put, "/api/state", json_type, R"({"state":[1]})",
         Token::valid, 400},
        {"onboarding a string", http::verb::put, "/api/state", json_type,
         R"({"onboarding":"done"})", Token::valid, 400},
        {"nothing to store", http::verb::put, "/api/state", json_type, "{}", Token::valid, 400},
        {"state over 2 MiB", http::verb::put, "/api/state", json_type,
         R"({"state":{"x":")" + std::string(std::size_t{2} * 1024 * 1024, 'x') + "\"}}",
         Token::valid, 413},
        {"login over 64 KiB", http::verb::post, "/api/auth/login", json_type,
         R"({"email":")" + std::string(std::size_t{65} * 1024, 'x') + "\"}", Token::none, 413},
        {"text instead of JSON", http::verb::put, "/api/state", "text/plain", "{}", Token::valid,
         415},
        {"no content type", http::verb::post, "/api/auth/login", "",
         R"({"email":"a@example.com","password":"long enough"})", Token::none, 415},
        {"no token", http::verb::get, "/api/state", "", "", Token::none, 401},
        {"forged token", http::verb::get, "/api/state", "", "", Token::forged, 401},
        {"forged token on write", http::verb::put, "/api/state", json_type, R"({"state":{}})",
         Token::forged, 401},
        {"unknown API path", http::verb::get, "/api/nothing-here", "", "", Token::none, 404},
        {"API root", http::verb::get, "/api", "", "", Token::none, 404},
        {"wrong method", http::verb::delete_, "/api/state", "", "", Token::valid, 405},
        {"GET on a POST route", http::verb::get, "/api/auth/login", "", "", Token::none, 405},
    };
    for (const auto& c : cases) {
        // Each row builds a fresh HttpCall so headers never carry over between rows. Content-Type
        // is set only when the row names one, so the rows with an empty string send none at all.
        HttpCall call{c.method, c.target, c.body, {}};
        if (!c.content_type.empty()) {
            call.headers["Content-Type"] = c.content_type;
        }
        if (c.token == Token::valid) {
            call.headers["Authorization"] = "Bearer " + token;
        } else if (c.token == Token::forged) {
            call.headers["Authorization"] = "Bearer " + std::string(43, 'A');
        }
        const auto result = send(port(), call);
        EXPECT_EQ(result.status, c.status) << c.name << ": " << result.body;
        expect_error_body(result);
        // A 405 must also say, in Allow, which methods the path accepts.
        if (c.status == 405) {
            EXPECT_FALSE(result.header("Allow").empty()) << c.name;
        }
    }
}

TEST_F(Api, OversizedHeadersAre413) {
    // A 20000-byte header value is over the server's header limit. The answer is still a 413 with
    // a JSON error body, not a dropped connection.
    HttpCall call{http::verb::get, "/api/auth/me", {}, {{"X-Padding", std::string(20000, 'p')}}};
    const auto result = send(port(), call);
    EXPECT_EQ(result.status, 413U);
    expect_error_body(result);
}

// Allow-Origin is echoed only for the desktop app's origin, and any other origin gets no CORS
// headers at all.
TEST_F(Api, OnlyTheDesktopOriginGetsCorsHeaders) {
    HttpCall desktop{http::verb::get, "/api/auth/me", {}, {{"Origin", "tidewell://app"}}};
    auto allowed = send(port(), desktop);
    EXPECT_EQ(allowed.status, 401U); // errors carry the headers too, so the page can read them
    EXPECT_EQ(allowed.header("Access-Control-Allow-Origin"), "tidewell://app");

    HttpCall foreign{http::verb::get, "/api/auth/me", {}, {{"Origin", "https://evil.example"}}};
    EXPECT_EQ(send(port(), foreign).header("Access-Control-Allow-Origin"), "");

    HttpCall preflight{http::verb::options,
                       "/api/state",
                       {},
                       {{"Origin", "tidewell://app"},
                        {"Access-Control-Request-Method", "PUT"},
                        {"Access-Control-Request-Headers", "authorization, content-type"}}};
    auto answered = send(port(), preflight);
    EXPECT_EQ(answered.status, 204U);
    EXPECT_EQ(answered.header("Access-Control-Allow-Origin"), "tidewell://app");
    // find is case-sensitive, so the server must spell the header Authorization even though the
    // preflight asked for it in lowercase.
    EXPECT_NE(answered.header("Access-Control-Allow-Headers").find("Authorization"),
              std::string::npos);
    EXPECT_NE(answered.header("Access-Control-Allow-Methods").find("PUT"), std::string::npos);

    // Only the Origin changes on the reused preflight, so the 403 comes from the origin alone.
    preflight.headers["Origin"] = "https://evil.example";
    auto refused = send(port(), preflight);
    EXPECT_EQ(refused.status, 403U);
    EXPECT_EQ(refused.header("Access-Control-Allow-Origin"), "");
    EXPECT_EQ(refused.header("Access-Control-Allow-Headers"), "");
}

// This test runs its own server because the session lifetime is set per process. The 3100 ms sleep
// is longer than the 2-second lifetime plus a whole second of rounding, so the token has expired
// whenever within a second it was issued. The later call goes to /api/state, showing that expiry
// also guards data routes.
TEST(ApiSessions, AnExpiredTokenIsRefused) {
    TempDir dir;
    // Expiry is kept in whole seconds, so two of them leave room for the first call.
    ServerProcess server(dir.path(), {"--web-root", "/nonexistent", "--session-ttl", "2"});
    const auto token = sign_up(server.port(), "short-lived@example.com");
    EXPECT_EQ(get(server.port(), "/api/auth/me", token).status, 200U);
    std::this_thread::sleep_for(std::chrono::milliseconds(3100));
    const auto expired = get(server.port(), "/api/state", token);
    EXPECT_EQ(expired.status, 401U);
    expect_error_body(expired);
}

// Three failed logins, each for a different unknown address, use up an allowance of 3, so the
// count is kept per client address and not per account. The fourth request is a sign-up, and it is
// refused.
TEST(ApiAttemptLimits, PerClientAddress) {
    TempDir dir;
    ServerProcess server(dir.path(), {"--web-root", "/nonexistent", "--attempts-per-address", "3"});
    for (int i = 0; i < 3; ++i) {
        const auto attempt =
            send_json(server.port(), http::verb::post, "/api/auth/login",
                      credentials("x" + std::to_string(i) + "@example.com", "whatever123"));
        EXPECT_EQ(attempt.status, 401U);
    }
    // Sign-up counts against the same allowance.
    const auto limited = send_json(server.port(), http::verb::post, "/api/auth/signup",
                                   credentials("fresh@example.com", "whatever123"));
    EXPECT_EQ(limited.status, 429U);
    expect_error_body(limited);
    // std::stoi throws if Retry-After is missing or not a number, so such a response fails the
    // test with an exception.
    EXPECT_GT(std::stoi(limited.header("Retry-After")), 0);
}

// Two wrong passwords lock the account, and a login using uppercase still hits the lock, so the
// lock is keyed on the normalized address. The per-address allowance is not lowered here, so the
// bystander's success shows the lock covers only that one account.
TEST(ApiAttemptLimits, PerAccountFailuresLockOnlyThatAccount) {
    TempDir dir;
    ServerProcess server(dir.path(), {"--web-root", "/nonexistent", "--failures-per-account", "2"});
    sign_up(server.port(), "target@example.com", "right password");
    sign_up(server.port(), "bystander@example.com", "right password");
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(send_json(server.port(), http::verb::post, "/api/auth/login",
                            credentials("target@example.com", "guess number " + std::to_string(i)))
                      .status,
                  401U);
    }
    // Even the right password waits now; the other account is untouched.
    EXPECT_EQ(send_json(server.port(), http::verb::post, "/api/auth/login",
                        credentials("TARGET@example.com", "right password"))
                  .status,
              429U);
    EXPECT_EQ(send_json(server.port(), http::verb::post, "/api/auth/login",
                        credentials("bystander@example.com", "right password"))
                  .status,
              200U);
}

} // namespace
} // namespace tidewell::server::testing
