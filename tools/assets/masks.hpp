#pragma once

// Coverage masks: how much of each pixel a shape covers, 0..1. Shapes with straight edges
// (ship parts, the icon frame) are rasterised by Allegro's primitives add-on at 4x4
// supersampling (ShapeMask); the masks then combine, blur and grow as plain float grids, and
// paint_mask paints a shader through one onto a canvas.

#include "canvas.hpp"
#include "maths.hpp"

#include <allegro5/allegro.h>

#include <cstddef>
#include <vector>

// Coverage per pixel, row by row; reads outside the mask give 0.
struct Coverage {
    int w = 0, h = 0;
    std::vector<float> v;

    Coverage() = default;
    Coverage(int width, int height)
        : w(width), h(height), v(static_cast<std::size_t>(width * height), 0.0f) {}

    float operator()(int x, int y) const {
        if (x < 0 || y < 0 || x >= w || y >= h) {
            return 0.0f;
        }
        return v[static_cast<std::size_t>(y * w + x)];
    }
    float& ref(int x, int y) { return v[static_cast<std::size_t>(y * w + x)]; }
};

// Combining masks: covered by both (product), by a but not b (without), by either (unite).
Coverage product(const Coverage& a, const Coverage& b);
Coverage without(const Coverage& a, const Coverage& b);
Coverage unite(const Coverage& a, const Coverage& b);

// Separable Gaussian blur; pixels outside the mask count as empty.
Coverage blur(const Coverage& src, float sigma);

// Grows a mask by about `px` pixels, keeping a soft anti-aliased edge.
Coverage grow(const Coverage& src, float px);

// Surface normals for a flat shape given a rounded bevel: the mask is blurred into a height
// field whose slopes light up the edges facing the light and shade the others. One normal per
// pixel, row by row.
std::vector<Vec3> bevel_normals(const Coverage& m, float sigma, float strength);

// Rasterises shapes with Allegro's primitives into a supersampled memory bitmap; resolve()
// averages it down to per-pixel coverage.
class ShapeMask {
  public:
    static constexpr int supersample = 4;

    ShapeMask(int w, int h);
    ~ShapeMask() { al_destroy_bitmap(bmp_); }
    ShapeMask(const ShapeMask&) = delete;
    ShapeMask& operator=(const ShapeMask&) = delete;

    // Either winding order is accepted; Allegro's triangulator fills only one of them.
    void polygon(const std::vector<Vec2>& pts);
    // The polygon plus its mirror image about the vertical line x = axis.
    void mirrored_polygon(const std::vector<Vec2>& pts, float axis);
    void ellipse(float cx, float cy, float rx, float ry);
    void rounded_rect(float x1, float y1, float x2, float y2, float r);
    void line(float x1, float y1, float x2, float y2, float thickness);

    Coverage resolve() const;

  private:
    template <class F> void paint(F&& draw_shape);

    int w_, h_;
    ALLEGRO_BITMAP* bmp_ = nullptr;
};

// Paints a shader over every pixel the mask touches.
template <class Shader> void paint_mask(Canvas& cv, const Coverage& m, Shader&& shade) {
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            const float a = m(x, y);
            if (a > 0.0f) {
                cv.over(x, y, shade(x, y), a);
            }
        }
    }
}
