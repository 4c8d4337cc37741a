/*
 * Checks, repairs, encodes and decodes byte strings. One private decoder, valid_sequence_length,
 * measures a single UTF-8 sequence at a given offset. is_valid_utf8 fails on the first sequence
 * that decoder rejects, while to_display_text substitutes U+FFFD and moves on by one byte.
 * base64_encode wraps libsodium's standard-alphabet encoder, and percent_decode turns %XX escapes
 * into bytes.
 */
#include "core/text.hpp"

#include <cstdint>
#include <sodium.h>

namespace tidewell::shell::text {

namespace {

// Length of the valid UTF-8 sequence starting at bytes[i], or 0 when invalid.
std::size_t valid_sequence_length(std::string_view bytes, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint8_t>(bytes[k]);
    };
    const std::uint8_t lead = byte(i);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint32_t min_code = 0;
    std::uint32_t code = 0;
    // The lead byte fixes the sequence length, the smallest code point that length may carry and
    // its payload bits. A continuation byte (0x80–0xBF) or a byte from 0xF8 up as a lead falls
    // through to 0.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, min_code = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min_code = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min_code = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the input counts as invalid, so no byte past the end is
    // read.
    if (i + length > bytes.size()) {
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    // Rejects overlong forms, values above U+10FFFF and surrogates. For example, C0 80 decodes to
    // 0, below 0x80, so it yields 0, and ED A0 80 decodes to 0xD800 and is refused as a surrogate.
    return (code < min_code || code > 0x10FFFF || surrogate) ? 0 : length;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

bool is_valid_utf8(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = valid_sequence_length(bytes, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string to_display_text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = valid_sequence_length(bytes, i);
        if (length == 0) {
            // Each bad byte gets its own replacement. The input bytes 61 C3 (a truncated pair)
            // come out as 61 EF BF BD, the last three being the UTF-8 form of U+FFFD.
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        out.append(bytes.substr(i, length));
        i += length;
    }
    return out;
}

std::string base64_encode(std::span<const unsigned char> bytes) {
    const int variant = sodium_base64_VARIANT_ORIGINAL;
    std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
    sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
    out.resize(out.size() - 1); // drop the terminating NUL
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the %, so a % in the last two positions is copied
        // as it stands. Decoding is a single pass, so %2541 gives %41, not A.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hex_value(text[i + 1]);
            const int low = hex_value(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>((high << 4) | low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace tidewell::shell::text
