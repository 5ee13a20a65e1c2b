// cometfall.png: the 128 x 128 application icon. A starry sky, a stack of landed blocks with
// a gap, a comet falling towards the gap, and a bevelled frame with rounded corners.

#include "comet.hpp"
#include "images.hpp"
#include "masks.hpp"
#include "maths.hpp"
#include "noise.hpp"
#include "stars.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int icon_px = 128; // square
constexpr int block_px = 27; // a landed block, square

// The falling comet: the centre of its head, the direction its tail streams in (up and to the
// right, a unit vector), the tail's length and the head's radius.
constexpr float head_x = 10 + 1.5f * block_px + 1, head_y = 47; // px
constexpr float dir_x = 0.74f, dir_y = -0.673f;
constexpr float tail_len = 96, head_r = 17; // px

// Sky and stars.
void paint_sky(Canvas& cv, Rng& rng) {
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float t = (static_cast<float>(y) + 0.5f) / icon_px;
            Color c = mix(rgb(8, 10, 32), rgb(26, 14, 50), t);
            const float n = 0.5f + 0.5f * fbm(x / 40.0f, y / 40.0f, 4, 0, 0, 77u);
            c = plus(c, rgb(70, 60, 150), 0.18f * n * n);
            cv.over(x, y, c);
        }
    }
    for (int i = 0; i < 70; ++i) {
        const float b = rng.uniform();
        Star s{rng.range(8, 120), rng.range(8, 90), rng.range(0.45f, 0.7f), 0.25f + 0.7f * b * b,
               star_color(rng, rng.uniform() < 0.1f)};
        draw_star(cv, s, 0);
    }
    draw_star(cv, {24.5f, 26.5f, 0.8f, 1.4f, rgb(220, 232, 255), 0.1f, 6.0f}, 0);
}

// Stack of landed blocks with a gap waiting for the falling one (x in pixels, y in rows
// counted up from the bottom).
void draw_block_stack(Canvas& cv) {
    const int base_y = 118 - block_px;
    const std::array<Vec2, 6> landed = {
        Vec2{10, 0}, {10 + block_px, 0},    {10 + 2 * block_px, 0}, {10 + 3 * block_px, 0},
        {10, 1},     {10 + 3 * block_px, 1}};
    int seed = 0;
    for (const Vec2& cell : landed) {
        const Canvas block = CometRock(block_px, 0xB10Cu + static_cast<unsigned>(seed++)).render();
        cv.draw(block, static_cast<int>(cell.x), base_y - static_cast<int>(cell.y) * block_px);
    }
}

// Falling comet: a tail streaming up and to the right, and a halo around the head.
void draw_falling_comet(Canvas& cv) {
    constexpr int head_size = 32;
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - head_x;
            const float dy = static_cast<float>(y) + 0.5f - head_y;
            const float along = dx * dir_x + dy * dir_y;
            const float across = -dx * dir_y + dy * dir_x;
            const float t = along / tail_len;
            if (t > -0.3f && t < 1.0f) {
                // Widening tail, brightest along its axis, with faint streamers.
                const float w = head_r * (1.0f + 1.3f * std::max(0.0f, t));
                const float fade = t < 0 ? std::exp(-t * t * 80.0f) : std::pow(1.0f - t, 1.3f);
                const float q = across / w;
                const float body = (1.0f - smoothstep(0.45f, 1.0f, std::abs(q))) * fade;
                const float core = std::exp(-q * q * 10.0f) * fade * fade;
                const float streak = 0.5f + 0.5f * std::cos(q * 13.0f + 0.8f);
                const Color col =
                    mix(rgb(150, 225, 255), rgb(110, 80, 240), smoothstep(0.0f, 0.9f, t));
                cv.add_light(x, y, col, 1.0f * body * (0.75f + 0.25f * streak));
                cv.add_light(x, y, rgb(225, 245, 255), 1.0f * core);
            }
            const float d2 = dx * dx + dy * dy;
            cv.add_light(x, y, rgb(100, 190, 255), 0.55f * std::exp(-d2 / (2 * 13.0f * 13.0f)));
        }
    }
    const Canvas head = CometRock(head_size, 0xFA11u).render();
    cv.draw(head, static_cast<int>(std::round(head_x - head_size * 0.5f)),
            static_cast<int>(std::round(head_y - head_size * 0.5f)));
}

// Sparks shed by the comet along its tail.
void draw_sparks(Canvas& cv, Rng& rng) {
    for (int i = 0; i < 14; ++i) {
        const float t = rng.range(0.25f, 0.9f);
        const float side = rng.range(-1.0f, 1.0f) * head_r * (0.8f + t);
        Star s{head_x + dir_x * t * tail_len - dir_y * side,
               head_y + dir_y * t * tail_len + dir_x * side, rng.range(0.5f, 0.8f),
               rng.range(0.6f, 1.2f) * (1.1f - t), rgb(200, 240, 255)};
        draw_star(cv, s, 0);
    }
}

// Bevelled frame: a light rim that fades towards the bottom; the corners outside it are cut.
void paint_frame(Canvas& cv) {
    ShapeMask frame_shape(icon_px, icon_px);
    frame_shape.rounded_rect(4, 4, 124, 124, 24);
    const Coverage frame = frame_shape.resolve();
    ShapeMask inner_shape(icon_px, icon_px);
    inner_shape.rounded_rect(6.5f, 6.5f, 121.5f, 121.5f, 21.5f);
    const Coverage inner = inner_shape.resolve();

    const Coverage ring = without(frame, inner);
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float t = (static_cast<float>(y) + 0.5f) / icon_px;
            cv.over(x, y, mix(rgb(150, 190, 255, 0.75f), rgb(60, 70, 140, 0.6f), t), ring(x, y));
        }
    }
    cv.clip(frame);
}

} // namespace

Canvas make_icon() {
    Canvas cv(icon_px, icon_px);
    // One stream of random numbers places the stars, then the sparks.
    Rng rng(0x1C0Au);
    paint_sky(cv, rng);
    draw_block_stack(cv);
    draw_falling_comet(cv);
    draw_sparks(cv, rng);
    paint_frame(cv);
    return cv;
}
