#pragma once
// Small text helpers shared by the core: UTF-8 checks and base64.
#include <span>
#include <string>
#include <string_view>

namespace tidewell::shell::text {

[[nodiscard]] bool is_valid_utf8(std::string_view bytes);

// Replaces every invalid UTF-8 sequence with U+FFFD, as display text.
[[nodiscard]] std::string to_display_text(std::string_view bytes);

[[nodiscard]] std::string base64_encode(std::span<const unsigned char> bytes);
[[nodiscard]] inline std::string base64_encode(std::string_view bytes) {
    return base64_encode(
        std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
}

// Decodes %XX escapes; a malformed escape is kept as it stands.
[[nodiscard]] std::string percent_decode(std::string_view text);

} // namespace tidewell::shell::text
