/*
 * Builds repeatable noise from integer hashes, with no stored state. fbm() sums octaves of
 * gradient_noise(), which hashes the four lattice corners around a point into gradient directions
 * and blends their contributions. Tiling comes from wrapping the corner indices before they are
 * hashed, so opposite edges share gradients.
 */
#include "noise.hpp"

#include "maths.hpp"

#include <cmath>

namespace {

std::uint32_t hash3(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(x) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(y) * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

} // namespace

float hash_unit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    // The top 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(hash3(x, y, seed) >> 8) / static_cast<float>(1 << 24);
}

int wrap_index(int i, int period) {
    if (period <= 0) {
        return i;
    }
    // C++ remainders keep the sign of i: with period 8, -1 gives -1 and is lifted to 7.
    const int m = i % period;
    return m < 0 ? m + period : m;
}

float gradient_noise(float x, float y, int period_x, int period_y, std::uint32_t seed) {
    const float fx0 = std::floor(x);
    const float fy0 = std::floor(y);
    const int ix = static_cast<int>(fx0);
    const int iy = static_cast<int>(fy0);
    const float fx = x - fx0;
    const float fy = y - fy0;

    auto corner = [&](int cx, int cy, float dx, float dy) {
        const float angle =
            hash_unit(wrap_index(ix + cx, period_x), wrap_index(iy + cy, period_y), seed) * tau;
        return std::cos(angle) * dx + std::sin(angle) * dy;
    };
    auto fade = [](float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); };

    const float n00 = corner(0, 0, fx, fy);
    const float n10 = corner(1, 0, fx - 1, fy);
    const float n01 = corner(0, 1, fx, fy - 1);
    const float n11 = corner(1, 1, fx - 1, fy - 1);
    const float u = fade(fx);
    const float v = fade(fy);
    return 1.4f * lerp(lerp(n00, n10, u), lerp(n01, n11, u), v);
}

// Needs at least one octave, or the final division is 0 / 0.
float fbm(float x, float y, int octaves, int period_x, int period_y, std::uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            amp * gradient_noise(x, y, period_x, period_y, seed + 101u * static_cast<unsigned>(o));
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        // Periods double along with the coordinates, so each octave still repeats over the same
        // original span.
        period_x *= 2;
        period_y *= 2;
    }
    return sum / norm;
}
