#pragma once

#include "result.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace tidewell::server {

struct User {
    std::int64_t id = 0;
    std::string email;
};

struct Credentials {
    User user;
    std::string password_hash; // an argon2id string as libsodium writes it
};

// Sessions are found by the SHA-256 of their token; the token itself is never stored.
using TokenHash = std::array<unsigned char, 32>;

struct NewSession {
    TokenHash token_hash{};
    std::int64_t created_at = 0; // epoch seconds
    std::int64_t expires_at = 0;
};

struct SessionInfo {
    User user;
    std::int64_t expires_at = 0;
    std::int64_t refreshed_at = 0;
};

// The stored week and onboarding record as JSON texts ("null" until first written).
struct StoredState {
    std::string state = "null";
    std::string onboarding = "null";
};

// A write of the stored data: a present field replaces its stored value whole,
// an absent one leaves it alone.
struct StatePatch {
    std::optional<std::string> state;
    std::optional<std::string> onboarding;
};

template <class T> using Completion = std::function<void(Result<T>)>;

// Everything the Service keeps. Completions may run on any thread, once each.
// Writes complete only when they are durable.
class Storage {
public:
    Storage() = default;
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;
    Storage(Storage&&) = delete;
    Storage& operator=(Storage&&) = delete;
    virtual ~Storage() = default;

    // Fails with ErrorKind::conflict when the email is taken.
    virtual void create_account(std::string email, std::string password_hash, NewSession session,
                                Completion<User> done) = 0;
    virtual void find_credentials(std::string email,
                                  Completion<std::optional<Credentials>> done) = 0;
    virtual void update_password_hash(std::int64_t user_id, std::string password_hash,
                                      Completion<Unit> done) = 0;

    virtual void create_session(std::int64_t user_id, NewSession session,
                                Completion<Unit> done) = 0;
    // Finds a session that has not expired at `now`.
    virtual void find_session(TokenHash token_hash, std::int64_t now,
                              Completion<std::optional<SessionInfo>> done) = 0;
    virtual void refresh_session(TokenHash token_hash, std::int64_t now, std::int64_t expires_at,
                                 Completion<Unit> done) = 0;
    virtual void delete_session(TokenHash token_hash, Completion<Unit> done) = 0;

    virtual void load_state(std::int64_t user_id, Completion<StoredState> done) = 0;
    virtual void save_state(std::int64_t user_id, StatePatch patch, Completion<Unit> done) = 0;

    // Finishes queued writes and closes; later calls fail with ErrorKind::unavailable.
    virtual void close() = 0;
};

} // namespace tidewell::server
