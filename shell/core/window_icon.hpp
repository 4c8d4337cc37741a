#pragma once
// The default window icon: 32 × 32 raw RGBA (4096 bytes), the brand gradient
// (135°, #8b5cf6 → #3b82f6 → #2dd4bf) on a rounded square.
#include <array>
#include <cstddef>
#include <cstdint>

namespace tidewell::shell {

inline constexpr std::size_t window_icon_size = 32;
using WindowIconPixels = std::array<std::uint8_t, window_icon_size * window_icon_size * 4>;

[[nodiscard]] WindowIconPixels window_icon_rgba();

} // namespace tidewell::shell
