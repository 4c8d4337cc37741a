/*
 * Decompresses a whole in-memory brotli buffer into a string by driving the streaming decoder with
 * a 64 KiB output chunk until it reports success or failure.
 */
#include "core/embedded_assets.hpp"

#include <array>
#include <brotli/decode.h>
#include <memory>

namespace tidewell::shell {

Result<std::string> brotli_decompress(std::string_view compressed) {
    // The decoder is destroyed on every return path, including the error returns.
    const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) {
        return make_error("brotli: out of memory");
    }
    std::string out;
    std::array<std::uint8_t, 65536> chunk{};
    auto available_in = compressed.size();
    const auto* next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    for (;;) {
        std::size_t available_out = chunk.size();
        std::uint8_t* next_out = chunk.data();
        const auto status = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                          &available_out, &next_out, nullptr);
        // Whatever each call produced is kept, because a full chunk ends with NEEDS_MORE_OUTPUT
        // and the loop continues with the chunk empty again.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - available_out);
        if (status == BROTLI_DECODER_RESULT_SUCCESS) {
            return out;
        }
        // Needing input with none left means the stream ended before its final block.
        if (status == BROTLI_DECODER_RESULT_ERROR ||
            (status == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT && available_in == 0)) {
            return make_error("brotli: corrupt or truncated data");
        }
    }
}

} // namespace tidewell::shell
