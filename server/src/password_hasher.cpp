/*
 * Hashes and checks passwords with libsodium's crypto_pwhash_str on a private thread pool. Each
 * result is handed back to the awaiting coroutine through await_callback. A dummy hash made once
 * at construction lets verify_dummy cost as much as a real check.
 */
#include "password_hasher.hpp"

#include "async.hpp"

#include <sodium.h>

namespace tidewell::server {
namespace {

// The output is NUL-terminated inside a crypto_pwhash_STRBYTES buffer, so it is cut at the first
// NUL; failure gives an empty string.
std::string hash_now(const std::string& password) {
    std::string out(crypto_pwhash_STRBYTES, '\0');
    if (crypto_pwhash_str(out.data(), password.data(), password.size(), kArgonOpsLimit,
                          kArgonMemLimit) != 0) {
        return {};
    }
    out.resize(out.find('\0'));
    return out;
}

} // namespace

PasswordHasher::PasswordHasher(unsigned threads)
    : m_pool(threads), m_dummy_hash(hash_now("not a password of anyone")) {}

PasswordHasher::~PasswordHasher() {
    stop();
}

// join waits until queued hashes have run before the pool's threads end; the destructor calls it
// too.
void PasswordHasher::stop() {
    m_pool.join();
}

// These hand back the awaitable instead of being coroutines themselves: no string
// parameter then lives in a coroutine frame across the hop to the pool.
boost::asio::awaitable<std::string> PasswordHasher::hash(std::string password) {
    return await_callback<std::string>(
        [this, password = std::move(password)](std::function<void(std::string)> done) mutable {
            boost::asio::post(m_pool, [password = std::move(password), done = std::move(done)] {
                done(hash_now(password));
            });
        });
}

boost::asio::awaitable<PasswordHasher::Verdict> PasswordHasher::verify(std::string password,
                                                                       std::string stored_hash) {
    return await_callback<Verdict>([this, password = std::move(password),
                                    stored = std::move(stored_hash)](
                                       std::function<void(Verdict)> done) mutable {
        boost::asio::post(m_pool, [password = std::move(password), stored = std::move(stored),
                                   done = std::move(done)] {
            Verdict verdict;
            verdict.matches =
                crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
            // Only a matching password can need a rehash, and only when the stored hash's
            // parameters differ from kArgonOpsLimit and kArgonMemLimit.
            verdict.needs_rehash =
                verdict.matches &&
                crypto_pwhash_str_needs_rehash(stored.c_str(), kArgonOpsLimit, kArgonMemLimit) != 0;
            done(verdict);
        });
    });
}

boost::asio::awaitable<PasswordHasher::Verdict> PasswordHasher::verify_dummy(std::string password) {
    // The dummy hash is copied into verify's by-value parameter.
    return verify(std::move(password), m_dummy_hash);
}

} // namespace tidewell::server
