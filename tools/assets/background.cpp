// bg2.png: an 800 x 600 night sky that tiles vertically.

#include "images.hpp"
#include "maths.hpp"
#include "noise.hpp"
#include "stars.hpp"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int bg_w = 800; // px
constexpr int bg_h = 600; // px

// Everything about the sky depends on y only through this angle or through noise whose
// lattice wraps every bg_h pixels, so the last row flows into the first.
float sky_phase(float y) {
    return tau * y / bg_h;
}

// Centre line and half-width of the meandering Milky Way band.
float band_centre(float y) {
    const float p = sky_phase(y);
    return 430.0f + 150.0f * std::sin(p + 0.6f) + 45.0f * std::sin(2.0f * p + 2.2f);
}
float band_width(float y) {
    return 95.0f + 25.0f * std::sin(sky_phase(y) * 2.0f + 1.0f);
}

float band_density(float x, float y) {
    const float d = (x - band_centre(y)) / band_width(y);
    return std::exp(-0.5f * d * d);
}

// Noise over the sky; cells_down must divide the height into whole lattice cells to tile.
float sky_noise(float x, float y, float cells_down, int octaves, std::uint32_t seed) {
    const float cell = bg_h / cells_down;
    return fbm(x / cell, y / cell, octaves, 0, static_cast<int>(cells_down), seed);
}

// The sky itself: a slow swell of deep blue, the Milky Way's band, faint wisps.
void paint_sky(Canvas& cv) {
    const Color deep = rgb(3, 4, 14);
    const Color upper = rgb(10, 13, 36);
    const Color violet = rgb(88, 52, 150);
    const Color teal = rgb(34, 104, 150);
    const Color rose = rgb(130, 44, 96);

    for (int y = 0; y < bg_h; ++y) {
        const float fy = static_cast<float>(y) + 0.5f;
        const float p = sky_phase(fy);
        // Slow periodic swell between the deepest black-blue and a dusky navy.
        const float swell = 0.5f + 0.32f * std::cos(p) + 0.18f * std::cos(2.0f * p + 1.3f);
        for (int x = 0; x < bg_w; ++x) {
            const float fx = static_cast<float>(x) + 0.5f;
            const float side = (fx - bg_w * 0.5f) / (bg_w * 0.5f);
            Color c = mix(deep, upper, clamp01(swell) * (1.0f - 0.35f * side * side));

            // Milky Way: a soft glow, broken up by clouds and dark dust lanes.
            const float band = band_density(fx, fy);
            const float clouds = 0.5f + 0.5f * sky_noise(fx, fy, 4, 6, 11u);
            const float dust = smoothstep(0.05f, 0.45f, sky_noise(fx + 37, fy, 6, 5, 23u));
            const float hue = 0.5f + 0.5f * sky_noise(fx, fy, 2, 3, 31u);
            const float glow = band * (0.25f + 0.75f * clouds * clouds) * (1.0f - 0.7f * dust);
            c = plus(c, mix(violet, teal, smoothstep(0.3f, 0.7f, hue)), 0.40f * glow);
            c = plus(c, rgb(200, 190, 230), 0.06f * band * band * clouds);

            // A few faint wisps away from the band.
            const float wisp = smoothstep(0.25f, 0.75f, sky_noise(fx, fy, 3, 5, 47u));
            c = plus(c, rose, 0.07f * wisp * (1.0f - band));
            cv.over(x, y, c);
        }
    }
}

// Stars from faint to bright, drawn so that they wrap across the seam.
void draw_stars(Canvas& cv, Rng& rng) {
    std::vector<Star> stars;
    // Faint field stars all over the sky.
    for (int i = 0; i < 1900; ++i) {
        const float b = rng.uniform();
        stars.push_back({rng.range(0, bg_w), rng.range(0, bg_h), rng.range(0.42f, 0.55f),
                         0.12f + 0.45f * b * b, star_color(rng, false)});
    }
    // Dense, very faint dust of stars that makes the band grainy.
    for (int placed = 0; placed < 2200;) {
        const float x = rng.range(0, bg_w), y = rng.range(0, bg_h);
        if (rng.uniform() > band_density(x, y)) {
            continue;
        }
        stars.push_back({x, y, rng.range(0.40f, 0.5f), rng.range(0.08f, 0.3f),
                         mix(star_color(rng, false), rgb(210, 200, 255), 0.3f)});
        ++placed;
    }
    // Medium stars, some with a small glow.
    for (int i = 0; i < 240; ++i) {
        Star s{rng.range(0, bg_w), rng.range(0, bg_h), rng.range(0.55f, 0.75f),
               rng.range(0.5f, 0.95f), star_color(rng, rng.uniform() < 0.12f)};
        s.halo = rng.uniform() < 0.4f ? 0.04f : 0.0f;
        stars.push_back(s);
    }
    // Bright stars with halos; a handful get spikes and a few are strongly coloured.
    for (int i = 0; i < 30; ++i) {
        Star s{rng.range(0, bg_w), rng.range(0, bg_h), rng.range(0.75f, 0.95f),
               rng.range(1.1f, 1.6f), star_color(rng, rng.uniform() < 0.35f)};
        s.halo = rng.range(0.06f, 0.12f);
        s.spikes = (i % 4 == 0) ? rng.range(5.0f, 9.0f) : 0.0f;
        stars.push_back(s);
    }
    // Two of the bright ones sit right on the seam, so the wrap is exercised on every run.
    stars.push_back({212.3f, 598.6f, 0.9f, 1.5f, rgb(200, 220, 255), 0.1f, 7.0f});
    stars.push_back({655.7f, 1.2f, 0.8f, 1.3f, rgb(255, 214, 160), 0.08f, 0.0f});
    for (const Star& s : stars) {
        draw_star(cv, s, bg_h);
    }
}

// Tiny distant galaxies: soft tilted smudges.
void draw_galaxies(Canvas& cv, Rng& rng) {
    for (int i = 0; i < 4; ++i) {
        const float gx = rng.range(40, bg_w - 40), gy = rng.range(0, bg_h);
        const float ang = rng.range(0, pi), len = rng.range(4.0f, 7.0f);
        const float wid = len * rng.range(0.25f, 0.45f);
        const Color tint = mix(rgb(255, 226, 200), rgb(200, 210, 255), rng.uniform());
        const float ca = std::cos(ang), sa = std::sin(ang);
        for (int oy = -12; oy <= 12; ++oy) {
            for (int ox = -12; ox <= 12; ++ox) {
                const float dx = std::floor(gx) + static_cast<float>(ox) + 0.5f - gx;
                const float dy = std::floor(gy) + static_cast<float>(oy) + 0.5f - gy;
                const float u = (dx * ca + dy * sa) / len, v = (-dx * sa + dy * ca) / wid;
                const float r2 = u * u + v * v;
                const float glow = 0.16f * std::exp(-1.5f * r2) + 0.25f * std::exp(-12.0f * r2);
                cv.add_light(static_cast<int>(std::floor(gx)) + ox,
                             wrap_index(static_cast<int>(std::floor(gy)) + oy, bg_h), tint, glow);
            }
        }
    }
}

} // namespace

Canvas make_background() {
    Canvas cv(bg_w, bg_h);
    paint_sky(cv);
    // One stream of random numbers places the stars, then the galaxies.
    Rng rng(0xC0FFEEu);
    draw_stars(cv, rng);
    draw_galaxies(cv, rng);
    return cv;
}
