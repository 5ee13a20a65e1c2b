/*
 * Blends colour and light into premultiplied float pixels, then turns the result into 8-bit
 * straight alpha. Painting and adding light both skip pixels outside the canvas, so callers may
 * draw shapes that overhang its edges. Colour channels may climb past 1 while painting; only the
 * final conversion brings them back into range.
 */
#include "canvas.hpp"

#include <algorithm>
#include <array>
#include <cmath>

void Canvas::over(int x, int y, Color c, float coverage) {
    if (!inside(x, y)) {
        return;
    }
    const float a = clamp01(c.a * coverage);
    if (a <= 0) {
        return;
    }
    Pixel& p = at(x, y);
    p.r = c.r * a + p.r * (1 - a);
    p.g = c.g * a + p.g * (1 - a);
    p.b = c.b * a + p.b * (1 - a);
    p.a = a + p.a * (1 - a);
}

// The source is already multiplied by its alpha, so it is added unscaled; its alpha must not
// exceed 1, or the old pixel's weight turns negative.
void Canvas::over(int x, int y, const Pixel& s) {
    if (!inside(x, y) || s.a <= 0) {
        return;
    }
    Pixel& p = at(x, y);
    p.r = s.r + p.r * (1 - s.a);
    p.g = s.g + p.g * (1 - s.a);
    p.b = s.b + p.b * (1 - s.a);
    p.a = s.a + p.a * (1 - s.a);
}

void Canvas::add_light(int x, int y, Color c, float intensity) {
    if (!inside(x, y) || intensity <= 0) {
        return;
    }
    Pixel& p = at(x, y);
    const float r = c.r * intensity, g = c.g * intensity, b = c.b * intensity;
    p.r += r;
    p.g += g;
    p.b += b;
    // Opacity grows by the brightest channel: light (0.2, 0.1, 0) on an empty pixel gives alpha
    // 0.2, hence straight colour (1, 0.5, 0).
    p.a = std::min(1.0f, p.a + std::max({r, g, b}));
}

void Canvas::draw(const Canvas& src, int dx, int dy) {
    for (int y = 0; y < src.h_; ++y) {
        for (int x = 0; x < src.w_; ++x) {
            over(x + dx, y + dy, src.at(x, y));
        }
    }
}

Image8 Canvas::to_8bit() const {
    Image8 img{w_, h_, std::vector<std::uint8_t>(static_cast<std::size_t>(w_ * h_) * 4)};
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            const Pixel& p = at(x, y);
            const float a = clamp01(p.a);
            std::array<float, 3> c{0, 0, 0};
            if (a > 0) {
                c = {p.r / p.a, p.g / p.a, p.b / p.a};
            }
            const float peak = std::max({c[0], c[1], c[2]});
            if (peak > 1.0f) {
                // A peak of 2 gives spill 0.5, so (2, 1, 0) becomes (1, 0.75, 0.5); from 3 upwards
                // the pixel is pure white.
                const float spill = std::min(1.0f, (peak - 1.0f) * 0.5f);
                for (float& v : c) {
                    v = lerp(v / peak, 1.0f, spill);
                }
            }
            std::uint8_t* out = &img.rgba[static_cast<std::size_t>(y * w_ + x) * 4];
            for (int i = 0; i < 3; ++i) {
                const float v = std::round(clamp01(c[i]) * 255.0f);
                out[i] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
            out[3] = static_cast<std::uint8_t>(std::lround(a * 255.0f));
        }
    }
    return img;
}
