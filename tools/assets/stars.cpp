/*
 * Adds one star's light to a canvas, pixel by pixel, and draws star colours from two fixed
 * palettes. draw_star walks a square around the centre, wide enough for the widest part of the
 * star, sums core, halo and spikes at each pixel's centre and adds the sum to the canvas. The
 * star's sigma must be above 0, as the core's falloff divides by it.
 */
#include "stars.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

void draw_star(Canvas& cv, const Star& s, int wrap_height) {
    const float halo_sigma = s.sigma * 4.0f + 1.0f;
    // Three sigmas out a Gaussian is down to about 1% of its peak, so the square can end there.
    // Sigma 1 gives a reach of 4 and 9 x 9 pixels; a halo widens that to 15 and 31 x 31.
    float reach = 3.0f * s.sigma + 1.0f;
    if (s.halo > 0) {
        reach = std::max(reach, 3.0f * halo_sigma);
    }
    reach = std::max(reach, s.spikes + 1.0f);
    const int r = static_cast<int>(std::ceil(reach));
    const int cx = static_cast<int>(std::floor(s.x));
    const int cy = static_cast<int>(std::floor(s.y));
    for (int oy = -r; oy <= r; ++oy) {
        for (int ox = -r; ox <= r; ++ox) {
            const int px = cx + ox;
            int py = cy + oy;
            if (wrap_height > 0) {
                py = wrap_index(py, wrap_height);
            }
            // Distances use the row before wrapping, so the part on the far edge continues the
            // same shape.
            const float dx = static_cast<float>(cx + ox) + 0.5f - s.x;
            const float dy = static_cast<float>(cy + oy) + 0.5f - s.y;
            const float d2 = dx * dx + dy * dy;
            float i = s.intensity * std::exp(-0.5f * d2 / (s.sigma * s.sigma));
            if (s.halo > 0) {
                i += s.halo * std::exp(-0.5f * d2 / (halo_sigma * halo_sigma));
            }
            if (s.spikes > 0) {
                const float ax = std::abs(dx), ay = std::abs(dy);
                const float along = std::max(ax, ay), across = std::min(ax, ay);
                // Squared, the fade leaves a quarter of the light halfway along a spike and none
                // at its end.
                const float fall = std::max(0.0f, 1.0f - along / s.spikes);
                i += 0.55f * s.intensity * fall * fall * std::exp(-across * across / 0.18f);
            }
            cv.add_light(px, py, s.color, i);
        }
    }
}

Color star_color(Rng& rng, bool vivid) {
    // White stands twice, so it holds two of the seven indexes.
    static const std::array<Color, 7> pale = {
        rgb(190, 210, 255), rgb(215, 228, 255), rgb(255, 255, 255), rgb(255, 255, 255),
        rgb(255, 246, 226), rgb(255, 232, 196), rgb(255, 208, 170)};
    static const std::array<Color, 6> strong = {rgb(120, 180, 255), rgb(110, 240, 255),
                                                rgb(255, 200, 110), rgb(255, 140, 110),
                                                rgb(255, 130, 210), rgb(190, 150, 255)};
    if (vivid) {
        return strong[static_cast<std::size_t>(rng.below(static_cast<int>(strong.size())))];
    }
    return pale[static_cast<std::size_t>(rng.below(static_cast<int>(pale.size())))];
}
