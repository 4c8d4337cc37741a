/*
 * Paints the default window icon in memory, pixel by pixel in row-major order as R, G, B, A bytes.
 * Colour comes from a diagonal two-segment gradient, and alpha comes from how much a rounded
 * square covers each pixel centre.
 */
#include "core/window_icon.hpp"

#include <algorithm>
#include <cmath>

namespace tidewell::shell {

namespace {

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb brand_gradient(double t) {
    constexpr Rgb violet{0x8b, 0x5c, 0xf6};
    constexpr Rgb blue{0x3b, 0x82, 0xf6};
    constexpr Rgb teal{0x2d, 0xd4, 0xbf};
    // t runs from 0 to 1. The first half blends violet into blue and the second half blue into
    // teal, so t = 0.25 lands halfway between violet and blue.
    return t < 0.5 ? mix(violet, blue, t * 2) : mix(blue, teal, (t - 0.5) * 2);
}

// Coverage of a pixel centre by a square of side `size` with corner radius `radius`.
double rounded_square_coverage(double x, double y, double size, double radius) {
    // dx and dy are 0 outside the corner regions, so straight edges are fully opaque. In a corner
    // they measure the offset from the corner circle's centre: the centre (0.5, 0.5) with radius 7
    // gives hypot 9.19 and alpha 0.
    const double dx = std::max({radius - x, 0.0, x - (size - radius)});
    const double dy = std::max({radius - y, 0.0, y - (size - radius)});
    return std::clamp(radius - std::hypot(dx, dy) + 0.5, 0.0, 1.0);
}

} // namespace

WindowIconPixels window_icon_rgba() {
    WindowIconPixels pixels{};
    constexpr auto size = static_cast<double>(window_icon_size);
    for (std::size_t y = 0; y < window_icon_size; ++y) {
        for (std::size_t x = 0; x < window_icon_size; ++x) {
            const double cx = static_cast<double>(x) + 0.5;
            const double cy = static_cast<double>(y) + 0.5;
            // 135°: from the top-left corner to the bottom-right one.
            const Rgb colour = brand_gradient((cx + cy) / (2 * size));
            const double alpha = rounded_square_coverage(cx, cy, size, 7.0);
            // Each pixel takes 4 bytes, so pixel (x, y) starts at (y × 32 + x) × 4. The final
            // byte, pixel (31, 31), starts at 4092.
            const std::size_t at = (y * window_icon_size + x) * 4;
            pixels.at(at) = static_cast<std::uint8_t>(std::lround(colour.r));
            pixels.at(at + 1) = static_cast<std::uint8_t>(std::lround(colour.g));
            pixels.at(at + 2) = static_cast<std::uint8_t>(std::lround(colour.b));
            pixels.at(at + 3) = static_cast<std::uint8_t>(std::lround(alpha * 255));
        }
    }
    return pixels;
}

} // namespace tidewell::shell
