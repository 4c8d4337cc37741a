#pragma once

#include <boost/asio/awaitable.hpp>
#include <boost/asio/thread_pool.hpp>
#include <string>

namespace tidewell::server {

// argon2id through libsodium, on a pool of its own with one thread per core, so that
// a burst of sign-ins queues here instead of stalling the I/O threads or taking all
// the memory (each hash holds 19 MiB while it runs).
class PasswordHasher {
public:
    explicit PasswordHasher(unsigned threads);
    ~PasswordHasher();
    PasswordHasher(const PasswordHasher&) = delete;
    PasswordHasher& operator=(const PasswordHasher&) = delete;
    PasswordHasher(PasswordHasher&&) = delete;
    PasswordHasher& operator=(PasswordHasher&&) = delete;

    struct Verdict {
        bool matches = false;
        bool needs_rehash = false;
    };

    // Empty when hashing failed (out of memory).
    boost::asio::awaitable<std::string> hash(std::string password);
    boost::asio::awaitable<Verdict> verify(std::string password, std::string stored_hash);
    // Spends the time of a verification, so an unknown email answers as slowly as a
    // wrong password.
    boost::asio::awaitable<Verdict> verify_dummy(std::string password);

    void stop();

private:
    boost::asio::thread_pool m_pool;
    std::string m_dummy_hash;
};

// The cost of every new hash: OWASP's 19 MiB and 2 passes.
inline constexpr unsigned long long kArgonOpsLimit = 2;
inline constexpr std::size_t kArgonMemLimit = 19UL * 1024 * 1024;

} // namespace tidewell::server
