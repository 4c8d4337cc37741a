/*
 * Registers the signup, login, me and logout routes, and checks bearer tokens for other handlers.
 * Sign-up and sign-in parse and validate credentials, pass two attempt limiters, await the
 * password hasher, then await storage through await_callback. Storage errors become ApiErrors. The
 * per-address limiter counts every attempt that passes the limits. The per-account limiter counts
 * only failures and is cleared on a successful sign-in. Sessions are stored only as token hashes;
 * the plain token goes to the client once.
 */
#include "auth.hpp"

#include "api_error.hpp"
#include "async.hpp"
#include "logging.hpp"
#include "tokens.hpp"
#include "validation.hpp"

namespace tidewell::server {
namespace {

namespace asio = boost::asio;

constexpr const char* kMissingCredentials = "Email and password are required.";
constexpr const char* kWrongCredentials = "Wrong email or password.";
constexpr const char* kSignInFirst = "Sign in to continue.";
constexpr const char* kSessionExpired = "Your session has expired. Please sign in again.";

// Seconds since the Unix epoch; session times are stored in this unit.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

json::object user_json(const User& user) {
    return {{"id", user.id}, {"email", user.email}};
}

// Any storage error is thrown as an ApiError here, so callers receive only the success value.
template <class T, class Start> asio::awaitable<T> await_storage(Start start) {
    auto result = co_await await_callback<Result<T>>(std::move(start));
    if (!result) {
        throw_api_error(result.error());
    }
    co_return std::move(result).value();
}

struct SignInForm {
    std::string email;
    std::string password;
};

SignInForm read_credentials(const RequestContext& context) {
    const auto body = parse_json_body(context.request);
    auto email = required_string(body, "email", kMissingCredentials);
    auto password = required_string(body, "password", kMissingCredentials);
    auto normalized = normalize_email(email);
    if (!normalized) {
        throw ApiError(http::status::bad_request, "Enter a valid email address.");
    }
    // The password rule runs on sign-in too, so a password that breaks it is refused before any
    // lookup.
    if (auto problem = password_problem(password)) {
        throw ApiError(http::status::bad_request, *problem);
    }
    return {std::move(*normalized), std::move(password)};
}

} // namespace

Auth::Auth(Storage& storage, PasswordHasher& hasher, const AuthSettings& settings)
    : m_storage(storage), m_hasher(hasher), m_settings(settings),
      m_by_address(settings.attempts_per_address, settings.attempt_window),
      m_by_account(settings.failures_per_account, settings.attempt_window) {}

void Auth::add_routes(Router& router) {
    router.add(http::verb::post, "/api/auth/signup",
               [this](RequestContext& c) { return signup(c); });
    router.add(http::verb::post, "/api/auth/login", [this](RequestContext& c) { return login(c); });
    router.add(http::verb::get, "/api/auth/me", [this](RequestContext& c) { return me(c); });
    router.add(http::verb::post, "/api/auth/logout",
               [this](RequestContext& c) { return logout(c); });
}

// The address is checked first, and only its wait is reported if both keys are blocked. Only the
// address is recorded here, and only when not blocked, so the account limiter counts nothing but
// the failures recorded by the handlers.
void Auth::check_attempt_limits(const std::string& address_key, const std::string& account_key) {
    auto wait = m_by_address.blocked_for(address_key);
    if (!wait) {
        wait = m_by_account.blocked_for(account_key);
    }
    if (wait) {
        throw ApiError(http::status::too_many_requests,
                       "Too many attempts. Please wait a moment and try again.", wait);
    }
    m_by_address.record(address_key);
}

NewSession Auth::new_session(const std::string& token) const {
    const auto now = unix_now();
    // The session row carries only the token's hash, with creation time now and expiry now plus
    // the TTL.
    return {tokens::hash(token), now, now + m_settings.session_ttl.count()};
}

asio::awaitable<std::string> Auth::start_session(std::int64_t user_id) {
    auto token = tokens::generate();
    co_await await_storage<Unit>([&](Completion<Unit> done) {
        m_storage.create_session(user_id, new_session(token), std::move(done));
    });
    co_return token;
}

asio::awaitable<Response> Auth::signup(RequestContext& context) {
    auto credentials = read_credentials(context);
    const auto account_key = credentials.email;
    // Throws 429 before any hashing, so a blocked caller costs no hasher work.
    check_attempt_limits(context.client_address, account_key);

    auto hashing = m_hasher.hash(std::move(credentials.password));
    auto hash = co_await std::move(hashing);
    if (hash.empty()) {
        // An empty hash is how the hasher reports failure; it becomes a 503 with the generic busy
        // text.
        throw_api_error({ErrorKind::unavailable, "password hashing failed"});
    }
    // The token is made before the account, so the account and its first session are stored in one
    // storage call.
    auto token = tokens::generate();
    auto created = co_await await_callback<Result<User>>([&](Completion<User> done) {
        m_storage.create_account(credentials.email, std::move(hash), new_session(token),
                                 std::move(done));
    });
    if (!created) {
        if (created.error().kind == ErrorKind::conflict) {
            // Only a duplicate email counts against the account's failure allowance.
            m_by_account.record(account_key);
            throw ApiError(http::status::conflict, "An account with this email already exists.");
        }
        throw_api_error(created.error());
    }
    log::info("account created: user " + std::to_string(created->id));
    co_return json_response(http::status::created,
                            json::object{{"token", token}, {"user", user_json(*created)}});
}

asio::awaitable<Response> Auth::login(RequestContext& context) {
    auto credentials = read_credentials(context);
    const auto account_key = credentials.email;
    check_attempt_limits(context.client_address, account_key);

    auto found = co_await await_storage<std::optional<Credentials>>(
        [&](Completion<std::optional<Credentials>> done) {
            m_storage.find_credentials(credentials.email, std::move(done));
        });
    // An unknown email still pays for one password verification, so its timing and its 401 text
    // match a wrong password.
    if (!found) {
        // Same work and the same answer as a wrong password.
        auto wasting = m_hasher.verify_dummy(std::move(credentials.password));
        co_await std::move(wasting);
        m_by_account.record(account_key);
        throw ApiError(http::status::unauthorized, kWrongCredentials);
    }
    auto verifying = m_hasher.verify(credentials.password, found->password_hash);
    const auto verdict = co_await std::move(verifying);
    if (!verdict.matches) {
        m_by_account.record(account_key);
        throw ApiError(http::status::unauthorized, kWrongCredentials);
    }
    // A correct password wipes earlier failures for this email, while the address count keeps its
    // window.
    m_by_account.clear(account_key);

    if (verdict.needs_rehash) {
        // A hash made at an older cost is replaced while we hold the password.
        auto rehashing = m_hasher.hash(std::move(credentials.password));
        auto upgraded = co_await std::move(rehashing);
        if (!upgraded.empty()) {
            auto updated = co_await await_callback<Result<Unit>>([&](Completion<Unit> done) {
                m_storage.update_password_hash(found->user.id, std::move(upgraded),
                                               std::move(done));
            });
            // A failed rehash store is only logged; the old hash still verifies, so sign-in goes
            // ahead.
            if (!updated) {
                log::warn("password rehash not stored: " + updated.error().message);
            }
        }
    }
    auto token = co_await start_session(found->user.id);
    co_return json_response(http::status::ok,
                            json::object{{"token", token}, {"user", user_json(found->user)}});
}

asio::awaitable<Caller> Auth::authenticate(const RequestContext& context) {
    // A missing or malformed Authorization header gives the same 401 as no header at all.
    const auto token = tokens::from_authorization(context.request[http::field::authorization]);
    if (!token) {
        throw ApiError(http::status::unauthorized, kSignInFirst);
    }
    const auto token_hash = tokens::hash(*token);
    const auto now = unix_now();
    auto session = co_await await_storage<std::optional<SessionInfo>>(
        [&](Completion<std::optional<SessionInfo>> done) {
            // The current time is passed so storage can leave out sessions that have already
            // expired.
            m_storage.find_session(token_hash, now, std::move(done));
        });
    if (!session) {
        throw ApiError(http::status::unauthorized, kSessionExpired);
    }
    // Sliding expiry, written at most about a hundred times per lifetime of a session
    // so that reads stay reads.
    const auto ttl = m_settings.session_ttl.count();
    // Example: a 30-day TTL is 2,592,000 s, so the expiry is rewritten only when the last refresh
    // is at least 25,920 s (7.2 h) old. The floor of 1 s covers TTLs under 100 s.
    if (now - session->refreshed_at >= std::max<std::int64_t>(ttl / 100, 1)) {
        // Not awaited: the response does not wait for the write, and a failure is only logged.
        m_storage.refresh_session(token_hash, now, now + ttl, [](const Result<Unit>& result) {
            if (!result) {
                log::warn("session refresh not stored: " + result.error().message);
            }
        });
    }
    co_return Caller{std::move(session->user), token_hash};
}

asio::awaitable<Response> Auth::me(RequestContext& context) {
    const auto caller = co_await authenticate(context);
    co_return json_response(http::status::ok, json::object{{"user", user_json(caller.user)}});
}

asio::awaitable<Response> Auth::logout(RequestContext& context) {
    const auto caller = co_await authenticate(context);
    co_await await_storage<Unit>([&](Completion<Unit> done) {
        // The session is found by the hash taken during authenticate, so only the presented token
        // is ended.
        m_storage.delete_session(caller.token_hash, std::move(done));
    });
    // 204 with no body once the session row is deleted.
    co_return empty_response(http::status::no_content);
}

} // namespace tidewell::server
