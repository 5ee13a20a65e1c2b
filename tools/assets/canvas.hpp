#pragma once

// The float canvas every image is painted on. Pixels hold premultiplied colour, so layers
// composite with plain sums; only to_8bit() turns them into 8 bits with straight alpha, as PNG
// expects.

#include "image8.hpp"
#include "maths.hpp"

#include <cstddef>
#include <vector>

// Premultiplied colour: r, g and b are already multiplied by a.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h)) {}

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Pixel& at(int x, int y) { return px_[static_cast<std::size_t>(y * w_ + x)]; }
    const Pixel& at(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

    // Paints c over the pixel with the given coverage.
    void over(int x, int y, Color c, float coverage = 1.0f);
    // Paints a premultiplied pixel over the pixel.
    void over(int x, int y, const Pixel& s);

    // Adds emitted light. On transparent parts of a sprite the light also adds opacity, so a
    // glow around a shape shows up as a soft halo instead of vanishing.
    void add_light(int x, int y, Color c, float intensity);

    // Composites another canvas over this one at an integer offset.
    void draw(const Canvas& src, int dx, int dy);

    // Multiplies everything by a mask (premultiplied, so all four channels scale).
    template <class Mask> void clip(const Mask& m) {
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                const float k = m(x, y);
                Pixel& p = at(x, y);
                p = {p.r * k, p.g * k, p.b * k, p.a * k};
            }
        }
    }

    // Converts to 8 bits with straight alpha, rounding each channel. Light that overflows a
    // channel bleeds into the others, so hot spots turn white instead of clipping to a
    // saturated hue.
    Image8 to_8bit() const;

  private:
    int w_, h_;
    std::vector<Pixel> px_;
};
