#pragma once

#include "attempt_limiter.hpp"
#include "http_types.hpp"
#include "password_hasher.hpp"
#include "router.hpp"
#include "storage/storage.hpp"

#include <boost/asio/awaitable.hpp>
#include <chrono>

namespace tidewell::server {

struct AuthSettings {
    std::chrono::seconds session_ttl{std::chrono::hours(24 * 30)};
    unsigned attempts_per_address = 100;
    unsigned failures_per_account = 10;
    std::chrono::seconds attempt_window{15 * 60};
};

struct Caller {
    User user;
    TokenHash token_hash{};
};

// Accounts and sessions: sign up, sign in, who am I, sign out, and the check of the
// bearer token that every authenticated handler starts with.
class Auth {
public:
    Auth(Storage& storage, PasswordHasher& hasher, const AuthSettings& settings);

    void add_routes(Router& router);

    // The signed-in caller, or ApiError 401.
    boost::asio::awaitable<Caller> authenticate(const RequestContext& context);

private:
    boost::asio::awaitable<Response> signup(RequestContext& context);
    boost::asio::awaitable<Response> login(RequestContext& context);
    boost::asio::awaitable<Response> me(RequestContext& context);
    boost::asio::awaitable<Response> logout(RequestContext& context);

    void check_attempt_limits(const std::string& address_key, const std::string& account_key);
    boost::asio::awaitable<std::string> start_session(std::int64_t user_id);
    NewSession new_session(const std::string& token) const;

    Storage& m_storage;
    PasswordHasher& m_hasher;
    AuthSettings m_settings;
    AttemptLimiter m_by_address;
    AttemptLimiter m_by_account;
};

} // namespace tidewell::server
