// comet2.png, and the icy rock (comet.hpp) that the icon draws too.

#include "comet.hpp"

#include "images.hpp"
#include "maths.hpp"
#include "noise.hpp"

#include <algorithm>
#include <cmath>

// Phases are drawn before craters from one random stream, so adding, removing or reordering a draw
// changes the rock that a seed gives.
CometRock::CometRock(int size, std::uint64_t seed)
    : size_(size), seed_(static_cast<std::uint32_t>(seed)) {
    Rng rng(seed);
    for (float& ph : phase_) {
        ph = rng.range(0, tau);
    }
    // One big crater and a couple of small ones, not overlapping.
    const std::array<float, 4> radii = {0.34f, 0.2f, 0.16f, 0.12f};
    for (float r : radii) {
        // A radius that finds no room in 200 tries is left out, so a rock may have fewer craters
        // than radii. The largest, 0.34, needs its centre within 0.44 of the middle.
        for (int tries = 0; tries < 200; ++tries) {
            Crater c{rng.range(-0.6f, 0.6f), rng.range(-0.6f, 0.6f), r, 0.1f + 0.25f * r};
            bool clear = std::hypot(c.x, c.y) + c.r < 0.78f;
            for (const Crater& o : craters_) {
                clear = clear && std::hypot(c.x - o.x, c.y - o.y) > (c.r + o.r) * 1.15f;
            }
            if (clear) {
                craters_.push_back(c);
                break;
            }
        }
    }
}

namespace {

// The angle of (u, v), from the double atan2 rounded to float. glibc's float atan2f changed
// between Debian 12 and 13 (13's is correctly rounded), and its last bit is enough to move a
// pixel of the icons; the double one, rounded, came out the same on both for 20 million
// arguments tried, as did the other float functions the images use.
float angle_of(float u, float v) {
    return static_cast<float>(std::atan2(static_cast<double>(v), static_cast<double>(u)));
}

} // namespace

float CometRock::edge_radius(float angle) const {
    const float n = 3.4f;
    const float c = std::pow(std::abs(std::cos(angle)), n);
    const float s = std::pow(std::abs(std::sin(angle)), n);
    // A superellipse: radius 1 along the axes and about 1.15 on the diagonals, between a circle's
    // 1 and a square's 1.41.
    float r = std::pow(c + s, -1.0f / n);
    r *= 1.0f + 0.022f * std::sin(3 * angle + phase_[0]) +
         0.018f * std::sin(5 * angle + phase_[1]) + 0.01f * std::sin(8 * angle + phase_[2]);
    // The lumps add at most 5 %, and 0.94 * 1.05 is about 0.99, so the outline stays inside the
    // canvas.
    return 0.94f * r;
}

float CometRock::radial(float u, float v) const {
    return std::hypot(u, v) / edge_radius(angle_of(u, v));
}

float CometRock::height(float u, float v) const {
    const float rho = radial(u, v);
    if (rho >= 1.0f) {
        return 0.0f;
    }
    // A flat-topped dome: the middle faces the viewer and the sides roll away.
    float h = 0.7f * std::sqrt(1.0f - std::pow(rho, 4.0f));
    h += 0.035f * fbm(u * 2.2f + 5, v * 2.2f + 5, 3, 0, 0, seed_ + 1);
    for (const Crater& c : craters_) {
        const float d = std::hypot(u - c.x, v - c.y) / c.r;
        if (d < 1.0f) {
            // The bowl is deepest in the middle and ends at d = 1. The raised rim peaks there at
            // half the depth and fades both ways, so it also lifts the ground outside the crater.
            h -= c.depth * (1.0f - d * d);
        }
        const float rim = (d - 1.0f) / 0.35f;
        h += c.depth * 0.5f * std::exp(-rim * rim);
    }
    return h;
}

Color CometRock::shade(float u, float v) const {
    const float rho = radial(u, v);
    if (rho >= 1.0f) {
        return {0, 0, 0, 0};
    }
    const float half = size_ * 0.5f;
    const float outline = std::max(1.2f, size_ / 30.0f) / (half * edge_radius(angle_of(u, v)));
    if (rho > 1.0f - outline) {
        return rgb(8, 10, 24);
    }

    const float e = 0.5f / half;
    const float hx = (height(u + e, v) - height(u - e, v)) / (2 * e);
    const float hy = (height(u, v + e) - height(u, v - e)) / (2 * e);
    const Vec3 n = normalize({-hx, -hy, 1.0f});

    // Dusty grey-violet rock with patches of frost.
    const float tone = 0.5f + 0.5f * fbm(u * 2.5f, v * 2.5f, 3, 0, 0, seed_ + 7);
    const float ice = smoothstep(0.0f, 0.3f, fbm(u * 1.6f + 11, v * 1.6f - 3, 3, 0, 0, seed_ + 13));
    Color albedo = mix(rgb(84, 84, 112), rgb(140, 142, 170), tone);
    albedo = mix(albedo, rgb(190, 228, 252), ice * 0.8f);
    const float grit =
        hash_unit(static_cast<int>((u + 2) * half), static_cast<int>((v + 2) * half), seed_ + 17);
    albedo = scaled(albedo, 0.94f + 0.1f * grit * (1.0f - ice));
    for (const Crater& c : craters_) {
        const float d = std::hypot(u - c.x, v - c.y) / c.r;
        albedo = scaled(albedo, 1.0f - 0.22f * (1.0f - smoothstep(0.6f, 1.0f, d)));
    }

    const float diffuse = std::max(0.0f, dot(n, light));
    const float gloss = std::pow(std::max(0.0f, dot(n, halfway)), 16.0f);
    // Cold light from behind catches the lower right edge.
    const float edge = 1.0f - std::max(0.0f, n.z);
    const float back = std::max(0.0f, (n.x * 0.6f + n.y * 0.8f) / std::max(0.05f, edge));
    const float rim = std::pow(edge, 1.5f) * (0.25f + 0.75f * back) * smoothstep(0.7f, 0.97f, rho);

    Color c = scaled(albedo, 0.12f + 1.2f * diffuse);
    c = plus(c, rgb(30, 40, 80), 0.6f * (1.0f - diffuse));         // bluish shadows
    c = plus(c, rgb(255, 255, 255), gloss * (0.1f + 0.45f * ice)); // frost sheen
    c = plus(c, rgb(80, 200, 255), 0.9f * rim);                    // icy rim light
    c.a = 1.0f;
    return c;
}

Canvas CometRock::render() const {
    constexpr int ss = 5;
    Canvas cv(size_, size_);
    const float half = size_ * 0.5f;
    for (int y = 0; y < size_; ++y) {
        for (int x = 0; x < size_; ++x) {
            Pixel acc;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const float px = static_cast<float>(x) + (sx + 0.5f) / ss;
                    const float py = static_cast<float>(y) + (sy + 0.5f) / ss;
                    const Color c = shade((px - half) / half, (py - half) / half);
                    // Weighting by alpha keeps samples outside the rock from adding colour. If 10
                    // of the 25 hit the rock, the pixel's alpha is 0.4 and its colour is already
                    // premultiplied, as the canvas stores it.
                    acc.r += c.r * c.a;
                    acc.g += c.g * c.a;
                    acc.b += c.b * c.a;
                    acc.a += c.a;
                }
            }
            const float k = 1.0f / (ss * ss);
            cv.at(x, y) = {acc.r * k, acc.g * k, acc.b * k, acc.a * k};
        }
    }
    return cv;
}

Canvas make_comet() {
    return CometRock(40, 0xC0E9u).render();
}
