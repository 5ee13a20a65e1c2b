// cometfall.png and the page's icons: a starry sky, a stack of landed blocks with a gap, a
// comet falling towards the gap, and a bevelled frame with rounded corners. The scene is laid
// out on a grid of 128 units, drawn at any size; the maskable icon fills the whole square with
// sky and keeps the scene inside the middle, where any mask leaves it whole.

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

constexpr float scene_units = 128; // the scene's width and height
constexpr float block_units = 27;  // a landed block, square

// The falling comet: the centre of its head, the direction its tail streams in (up and to the
// right, a unit vector), the tail's length and the head's radius, and the rock's width.
constexpr float head_x = 10 + 1.5f * block_units + 1, head_y = 47; // units
constexpr float dir_x = 0.74f, dir_y = -0.673f;
constexpr float tail_len = 96, head_r = 17; // units
constexpr float head_units = 32;

// Where scene units land on the canvas: pixel = offset + unit * scale.
struct Place {
    float offset, scale;

    float px(float unit) const { return offset + unit * scale; }
    // The unit at the middle of pixel p.
    float unit(int p) const { return (static_cast<float>(p) + 0.5f - offset) / scale; }
    int size(float units) const { return static_cast<int>(std::lround(units * scale)); }
};

Star placed(const Place& at, Star s) {
    s.x = at.px(s.x);
    s.y = at.px(s.y);
    s.sigma *= at.scale;
    s.spikes *= at.scale;
    return s;
}

// Sky and stars.
void paint_sky(Canvas& cv, int px, const Place& at, Rng& rng) {
    for (int y = 0; y < px; ++y) {
        for (int x = 0; x < px; ++x) {
            const float t = at.unit(y) / scene_units;
            Color c = mix(rgb(8, 10, 32), rgb(26, 14, 50), t);
            const float n = 0.5f + 0.5f * fbm((at.unit(x) - 0.5f) / 40.0f,
                                              (at.unit(y) - 0.5f) / 40.0f, 4, 0, 0, 77u);
            c = plus(c, rgb(70, 60, 150), 0.18f * n * n);
            cv.over(x, y, c);
        }
    }
    for (int i = 0; i < 70; ++i) {
        const float b = rng.uniform();
        Star s{rng.range(8, 120), rng.range(8, 90), rng.range(0.45f, 0.7f), 0.25f + 0.7f * b * b,
               star_color(rng, rng.uniform() < 0.1f)};
        draw_star(cv, placed(at, s), 0);
    }
    draw_star(cv, placed(at, {24.5f, 26.5f, 0.8f, 1.4f, rgb(220, 232, 255), 0.1f, 6.0f}), 0);
}

// Stack of landed blocks with a gap waiting for the falling one (x in units, y in rows
// counted up from the bottom).
void draw_block_stack(Canvas& cv, const Place& at) {
    const float base_y = 118 - block_units;
    const std::array<Vec2, 6> landed = {
        Vec2{10, 0}, {10 + block_units, 0},    {10 + 2 * block_units, 0}, {10 + 3 * block_units, 0},
        {10, 1},     {10 + 3 * block_units, 1}};
    int seed = 0;
    for (const Vec2& cell : landed) {
        const Canvas block =
            CometRock(at.size(block_units), 0xB10Cu + static_cast<unsigned>(seed++)).render();
        cv.draw(block, static_cast<int>(std::lround(at.px(cell.x))),
                static_cast<int>(std::lround(at.px(base_y - cell.y * block_units))));
    }
}

// Falling comet: a tail streaming up and to the right, and a halo around the head.
void draw_falling_comet(Canvas& cv, int px, const Place& at) {
    for (int y = 0; y < px; ++y) {
        for (int x = 0; x < px; ++x) {
            const float dx = at.unit(x) - head_x;
            const float dy = at.unit(y) - head_y;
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
    const int head_px = at.size(head_units);
    const Canvas head = CometRock(head_px, 0xFA11u).render();
    const int corner_x = static_cast<int>(std::round(at.px(head_x) - head_px * 0.5f));
    const int corner_y = static_cast<int>(std::round(at.px(head_y) - head_px * 0.5f));
    cv.draw(head, corner_x, corner_y);
}

// Sparks shed by the comet along its tail.
void draw_sparks(Canvas& cv, const Place& at, Rng& rng) {
    for (int i = 0; i < 14; ++i) {
        const float t = rng.range(0.25f, 0.9f);
        const float side = rng.range(-1.0f, 1.0f) * head_r * (0.8f + t);
        Star s{head_x + dir_x * t * tail_len - dir_y * side,
               head_y + dir_y * t * tail_len + dir_x * side, rng.range(0.5f, 0.8f),
               rng.range(0.6f, 1.2f) * (1.1f - t), rgb(200, 240, 255)};
        draw_star(cv, placed(at, s), 0);
    }
}

// Bevelled frame: a light rim that fades towards the bottom; the corners outside it are cut.
void paint_frame(Canvas& cv, int px, const Place& at) {
    ShapeMask frame_shape(px, px);
    frame_shape.rounded_rect(at.px(4), at.px(4), at.px(124), at.px(124), 24 * at.scale);
    const Coverage frame = frame_shape.resolve();
    ShapeMask inner_shape(px, px);
    inner_shape.rounded_rect(at.px(6.5f), at.px(6.5f), at.px(121.5f), at.px(121.5f),
                             21.5f * at.scale);
    const Coverage inner = inner_shape.resolve();

    const Coverage ring = without(frame, inner);
    for (int y = 0; y < px; ++y) {
        for (int x = 0; x < px; ++x) {
            const float t = at.unit(y) / scene_units;
            cv.over(x, y, mix(rgb(150, 190, 255, 0.75f), rgb(60, 70, 140, 0.6f), t), ring(x, y));
        }
    }
    cv.clip(frame);
}

} // namespace

Canvas make_icon(int px, IconShape shape) {
    Canvas cv(px, px);
    const Place whole{0, static_cast<float>(px) / scene_units};
    // A maskable icon may be cut down to a circle of 80 % of its width: the scene, at 64 % of
    // the width, keeps the blocks' outer corners (76 units from its middle) inside it.
    const float share = 0.64f;
    const Place scene =
        shape == IconShape::framed ? whole : Place{px * (1 - share) / 2, px * share / scene_units};
    // One stream of random numbers places the stars, then the sparks.
    Rng rng(0x1C0Au);
    paint_sky(cv, px, whole, rng);
    draw_block_stack(cv, scene);
    draw_falling_comet(cv, px, scene);
    draw_sparks(cv, scene, rng);
    if (shape == IconShape::framed) {
        paint_frame(cv, px, whole);
    }
    return cv;
}
