/*
 * Makes session tokens and what is stored for them, using libsodium: generate returns 32 random
 * bytes as unpadded URL-safe base64, hash gives the SHA-256 digest that sessions are looked up by,
 * and from_authorization takes the token out of a Bearer header.
 */
#include "tokens.hpp"

#include <array>
#include <sodium.h>

namespace tidewell::server::tokens {

std::string generate() {
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    constexpr int variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
    // The length includes a trailing NUL, so the text is cut at the first NUL: 32 bytes give 43
    // characters.
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), variant), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), variant);
    text.resize(text.find('\0'));
    sodium_memzero(bytes.data(), bytes.size());
    return text;
}

TokenHash hash(std::string_view token) {
    TokenHash digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size());
    return digest;
}

std::optional<std::string_view> from_authorization(std::string_view header) {
    constexpr std::string_view scheme = "bearer ";
    if (header.size() <= scheme.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        // Compared case-insensitively against the lower-case scheme, including its trailing space,
        // so "Bearer abc" and "bearer abc" both pass.
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) {
            return std::nullopt;
        }
    }
    auto token = header.substr(scheme.size());
    while (!token.empty() && token.front() == ' ') {
        token.remove_prefix(1);
    }
    while (!token.empty() && token.back() == ' ') {
        token.remove_suffix(1);
    }
    // Tokens longer than 512 characters are refused.
    if (token.empty() || token.size() > 512) {
        return std::nullopt;
    }
    return token;
}

} // namespace tidewell::server::tokens
