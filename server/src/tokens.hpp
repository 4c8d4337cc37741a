#pragma once

#include "storage/storage.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace tidewell::server::tokens {

// 256 random bits, base64url without padding: shown to the client once.
std::string generate();

// What the storage keeps in place of the token.
TokenHash hash(std::string_view token);

// The token of an "Authorization: Bearer <token>" header, if it has that form.
std::optional<std::string_view> from_authorization(std::string_view header);

} // namespace tidewell::server::tokens
