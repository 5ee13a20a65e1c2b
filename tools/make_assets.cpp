// make_assets: draws Cometfall's images procedurally and saves them as PNG.
//
//   make_assets [OUTDIR]                       write bg2.png, comet2.png, ship3.png and
//                                              cometfall.png into OUTDIR (default "assets")
//   make_assets --check-seam BG.png [OUT.png]  compare the bottom and top rows of a scrolling
//                                              background; optionally write two stacked copies
//
// Everything runs on memory bitmaps, so no display is needed. All randomness comes from fixed
// seeds, so running the tool again gives byte-identical images.
//
// Shapes with straight edges (ship parts, the icon frame) are rasterised by Allegro's primitives
// add-on into 4x supersampled masks; soft things (sky, nebula, stars, the rock surface) are
// shaded per pixel. Colours are composited in floating point with premultiplied alpha and only
// converted to 8 bits, with straight alpha as PNG expects, when an image is saved.

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr float pi = 3.14159265358979f;
constexpr float tau = 2.0f * pi;

// Allegro ran out of memory or refused a bitmap: nothing sensible can be drawn any more.
[[noreturn]] void fatal(const char* what) {
    std::fprintf(stderr, "make_assets: %s\n", what);
    std::exit(1);
}

// ---------------------------------------------------------------------------------------------
// Small maths helpers

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float smoothstep(float e0, float e1, float v) {
    const float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

Vec3 normalize(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 1};
}

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Key light for every sprite: from the upper left, in image coordinates (y grows downwards,
// z points out of the screen).
const Vec3 light = normalize({-0.5f, -0.7f, 0.62f});
const Vec3 halfway = normalize({light.x, light.y, light.z + 1.0f});

// Straight (not premultiplied) colour, components nominally 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Color mix(Color p, Color q, float t) {
    return {lerp(p.r, q.r, t), lerp(p.g, q.g, t), lerp(p.b, q.b, t), lerp(p.a, q.a, t)};
}

Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color plus(Color p, Color q, float k = 1.0f) {
    return {p.r + q.r * k, p.g + q.g * k, p.b + q.b * k, p.a};
}

// ---------------------------------------------------------------------------------------------
// Deterministic randomness

class Rng {
  public:
    explicit Rng(std::uint64_t seed) : state_(seed ? seed : 0x9E3779B97F4A7C15ull) {}

    std::uint64_t next() {
        // xorshift64*
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }
    float uniform() { return static_cast<float>(next() >> 40) / static_cast<float>(1 << 24); }
    float range(float lo, float hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

  private:
    std::uint64_t state_;
};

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

float hash_unit(std::int32_t x, std::int32_t y, std::uint32_t seed) {
    return static_cast<float>(hash3(x, y, seed) >> 8) / static_cast<float>(1 << 24);
}

int wrap_index(int i, int period) {
    if (period <= 0) {
        return i;
    }
    const int m = i % period;
    return m < 0 ? m + period : m;
}

// Gradient noise on an integer lattice, roughly in -1..1. A positive period makes the lattice
// wrap along that axis, which makes the noise tile with that many cells.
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

// Fractal sum of gradient noise, normalised to roughly -1..1.
float fbm(float x, float y, int octaves, int period_x, int period_y, std::uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum +=
            amp * gradient_noise(x, y, period_x, period_y, seed + 101u * static_cast<unsigned>(o));
        norm += amp;
        amp *= 0.5f;
        x *= 2;
        y *= 2;
        period_x *= 2;
        period_y *= 2;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------------------------
// Float canvas, premultiplied alpha

struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

class Canvas {
  public:
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h)) {}

    int width() const { return w_; }
    int height() const { return h_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Pixel& at(int x, int y) { return px_[static_cast<std::size_t>(y * w_ + x)]; }
    const Pixel& at(int x, int y) const { return px_[static_cast<std::size_t>(y * w_ + x)]; }

    void fill(Color c) {
        for (auto& p : px_) {
            p = {c.r * c.a, c.g * c.a, c.b * c.a, c.a};
        }
    }

    // Paints c over the pixel with the given coverage.
    void over(int x, int y, Color c, float coverage = 1.0f) {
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

    void over(int x, int y, const Pixel& s) {
        if (!inside(x, y) || s.a <= 0) {
            return;
        }
        Pixel& p = at(x, y);
        p.r = s.r + p.r * (1 - s.a);
        p.g = s.g + p.g * (1 - s.a);
        p.b = s.b + p.b * (1 - s.a);
        p.a = s.a + p.a * (1 - s.a);
    }

    // Adds emitted light. On transparent parts of a sprite the light also adds opacity, so a
    // glow around a shape shows up as a soft halo instead of vanishing.
    void add_light(int x, int y, Color c, float intensity) {
        if (!inside(x, y) || intensity <= 0) {
            return;
        }
        Pixel& p = at(x, y);
        const float r = c.r * intensity, g = c.g * intensity, b = c.b * intensity;
        p.r += r;
        p.g += g;
        p.b += b;
        p.a = std::min(1.0f, p.a + std::max({r, g, b}));
    }

    // Composites another canvas over this one at an integer offset.
    void draw(const Canvas& src, int dx, int dy) {
        for (int y = 0; y < src.h_; ++y) {
            for (int x = 0; x < src.w_; ++x) {
                over(x + dx, y + dy, src.at(x, y));
            }
        }
    }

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

    // Converts to an 8-bit Allegro memory bitmap with straight alpha and saves it. Light that
    // overflows a channel bleeds into the others, so hot spots turn white instead of clipping
    // to a saturated hue. With dither on, a tiny fixed noise pattern hides gradient banding.
    bool save(const std::string& path, bool dither) const {
        ALLEGRO_BITMAP* bmp = al_create_bitmap(w_, h_);
        if (!bmp) {
            return false;
        }
        ALLEGRO_LOCKED_REGION* lr =
            al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
        if (!lr) {
            al_destroy_bitmap(bmp);
            return false;
        }
        for (int y = 0; y < h_; ++y) {
            auto* row = static_cast<unsigned char*>(lr->data) + static_cast<long>(y) * lr->pitch;
            for (int x = 0; x < w_; ++x) {
                const Pixel& p = at(x, y);
                const float a = clamp01(p.a);
                std::array<float, 3> c{0, 0, 0};
                if (a > 0) {
                    c = {p.r / p.a, p.g / p.a, p.b / p.a};
                }
                const float peak = std::max({c[0], c[1], c[2]});
                if (peak > 1.0f) {
                    const float spill = std::min(1.0f, (peak - 1.0f) * 0.5f);
                    for (float& v : c) {
                        v = lerp(v / peak, 1.0f, spill);
                    }
                }
                const float jitter =
                    dither ? (hash_unit(x, y, 0xD17u) + hash_unit(x, y, 0xE7Au) - 1.0f) : 0.0f;
                for (int i = 0; i < 3; ++i) {
                    const float v = std::round(clamp01(c[i]) * 255.0f + jitter);
                    row[x * 4 + i] = static_cast<unsigned char>(std::clamp(v, 0.0f, 255.0f));
                }
                row[x * 4 + 3] = static_cast<unsigned char>(std::lround(a * 255.0f));
            }
        }
        al_unlock_bitmap(bmp);
        const bool ok = al_save_bitmap(path.c_str(), bmp);
        al_destroy_bitmap(bmp);
        return ok;
    }

  private:
    int w_, h_;
    std::vector<Pixel> px_;
};

// ---------------------------------------------------------------------------------------------
// Coverage masks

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

Coverage product(const Coverage& a, const Coverage& b) {
    Coverage r = a;
    for (std::size_t i = 0; i < r.v.size(); ++i) {
        r.v[i] *= b.v[i];
    }
    return r;
}

Coverage without(const Coverage& a, const Coverage& b) {
    Coverage r = a;
    for (std::size_t i = 0; i < r.v.size(); ++i) {
        r.v[i] *= 1.0f - b.v[i];
    }
    return r;
}

Coverage unite(const Coverage& a, const Coverage& b) {
    Coverage r = a;
    for (std::size_t i = 0; i < r.v.size(); ++i) {
        r.v[i] = std::max(r.v[i], b.v[i]);
    }
    return r;
}

// Separable Gaussian blur; pixels outside the mask count as empty.
Coverage blur(const Coverage& src, float sigma) {
    const int rad = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
    std::vector<float> k(static_cast<std::size_t>(2 * rad + 1));
    float sum = 0;
    for (int i = -rad; i <= rad; ++i) {
        const float w = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        k[static_cast<std::size_t>(i + rad)] = w;
        sum += w;
    }
    for (float& w : k) {
        w /= sum;
    }
    Coverage tmp(src.w, src.h), out(src.w, src.h);
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            float s = 0;
            for (int i = -rad; i <= rad; ++i) {
                s += k[static_cast<std::size_t>(i + rad)] * src(x + i, y);
            }
            tmp.ref(x, y) = s;
        }
    }
    for (int y = 0; y < src.h; ++y) {
        for (int x = 0; x < src.w; ++x) {
            float s = 0;
            for (int i = -rad; i <= rad; ++i) {
                s += k[static_cast<std::size_t>(i + rad)] * tmp(x, y + i);
            }
            out.ref(x, y) = s;
        }
    }
    return out;
}

// Grows a mask by about `px` pixels, keeping a soft anti-aliased edge.
Coverage grow(const Coverage& src, float px) {
    Coverage b = blur(src, std::max(0.5f, px * 0.7f));
    for (float& v : b.v) {
        v = smoothstep(0.04f, 0.3f, v);
    }
    return unite(b, src);
}

// Surface normals for a flat shape given a rounded bevel: the mask is blurred into a height
// field whose slopes light up the edges facing the light and shade the others.
std::vector<Vec3> bevel_normals(const Coverage& m, float sigma, float strength) {
    const Coverage hgt = blur(m, sigma);
    std::vector<Vec3> n(hgt.v.size());
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            const float dx = (hgt(x + 1, y) - hgt(x - 1, y)) * 0.5f;
            const float dy = (hgt(x, y + 1) - hgt(x, y - 1)) * 0.5f;
            n[static_cast<std::size_t>(y * m.w + x)] =
                normalize({-dx * strength, -dy * strength, 1.0f});
        }
    }
    return n;
}

// Rasterises shapes with Allegro's primitives into a supersampled memory bitmap; resolve()
// averages it down to per-pixel coverage.
class ShapeMask {
  public:
    static constexpr int supersample = 4;

    ShapeMask(int w, int h) : w_(w), h_(h) {
        ALLEGRO_STATE st;
        al_store_state(&st, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
        bmp_ = al_create_bitmap(w * supersample, h * supersample);
        if (!bmp_) {
            fatal("cannot create a memory bitmap for a shape mask");
        }
        al_set_target_bitmap(bmp_);
        al_clear_to_color(al_map_rgba(0, 0, 0, 0));
        al_restore_state(&st);
    }
    ~ShapeMask() { al_destroy_bitmap(bmp_); }
    ShapeMask(const ShapeMask&) = delete;
    ShapeMask& operator=(const ShapeMask&) = delete;

    // While erasing, shapes cut holes instead of adding area.
    void erasing(bool on) { erase_ = on; }

    // Either winding order is accepted; Allegro's triangulator fills only one of them.
    void polygon(const std::vector<Vec2>& pts) {
        float area2 = 0;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2& a = pts[i];
            const Vec2& b = pts[(i + 1) % pts.size()];
            area2 += a.x * b.y - b.x * a.y;
        }
        std::vector<float> xy;
        for (std::size_t i = 0; i < pts.size(); ++i) {
            const Vec2& p = area2 > 0 ? pts[pts.size() - 1 - i] : pts[i];
            xy.push_back(p.x);
            xy.push_back(p.y);
        }
        paint([&](ALLEGRO_COLOR c) {
            al_draw_filled_polygon(xy.data(), static_cast<int>(pts.size()), c);
        });
    }
    // The polygon plus its mirror image about the vertical line x = axis.
    void mirrored_polygon(const std::vector<Vec2>& pts, float axis) {
        polygon(pts);
        std::vector<Vec2> m;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
            m.push_back({2 * axis - it->x, it->y});
        }
        polygon(m);
    }
    void ellipse(float cx, float cy, float rx, float ry) {
        paint([&](ALLEGRO_COLOR c) { al_draw_filled_ellipse(cx, cy, rx, ry, c); });
    }
    void rounded_rect(float x1, float y1, float x2, float y2, float r) {
        paint([&](ALLEGRO_COLOR c) { al_draw_filled_rounded_rectangle(x1, y1, x2, y2, r, r, c); });
    }
    void line(float x1, float y1, float x2, float y2, float thickness) {
        paint([&](ALLEGRO_COLOR c) { al_draw_line(x1, y1, x2, y2, c, thickness); });
    }

    Coverage resolve() const {
        Coverage out(w_, h_);
        ALLEGRO_LOCKED_REGION* lr =
            al_lock_bitmap(bmp_, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
        if (!lr) {
            fatal("cannot read back a shape mask");
        }
        const float norm = 1.0f / (255.0f * supersample * supersample);
        for (int y = 0; y < h_; ++y) {
            for (int x = 0; x < w_; ++x) {
                int sum = 0;
                for (int sy = 0; sy < supersample; ++sy) {
                    const auto* row = static_cast<const unsigned char*>(lr->data) +
                                      static_cast<long>(y * supersample + sy) * lr->pitch;
                    for (int sx = 0; sx < supersample; ++sx) {
                        sum += row[(x * supersample + sx) * 4 + 3];
                    }
                }
                out.ref(x, y) = static_cast<float>(sum) * norm;
            }
        }
        al_unlock_bitmap(bmp_);
        return out;
    }

  private:
    template <class F> void paint(F&& draw_shape) {
        ALLEGRO_STATE st;
        al_store_state(&st, ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_TRANSFORM |
                                ALLEGRO_STATE_BLENDER);
        al_set_target_bitmap(bmp_);
        ALLEGRO_TRANSFORM t;
        al_identity_transform(&t);
        al_scale_transform(&t, supersample, supersample);
        al_use_transform(&t);
        if (erase_) {
            al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
            draw_shape(al_map_rgba(0, 0, 0, 0));
        } else {
            al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
            draw_shape(al_map_rgba(255, 255, 255, 255));
        }
        al_restore_state(&st);
    }

    int w_, h_;
    bool erase_ = false;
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

// ---------------------------------------------------------------------------------------------
// Stars

struct Star {
    float x, y;
    float sigma;     // core size
    float intensity; // peak brightness of the core
    Color color;
    float halo = 0;   // brightness of a wide soft glow
    float spikes = 0; // length of the four diffraction spikes, 0 for none
};

// Draws a star as light. With wrap_height > 0 the star also shows up on the far edge when it
// crosses the top or bottom, so a vertically scrolling image tiles cleanly.
void draw_star(Canvas& cv, const Star& s, int wrap_height) {
    const float halo_sigma = s.sigma * 4.0f + 1.0f;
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
                const float fall = std::max(0.0f, 1.0f - along / s.spikes);
                i += 0.55f * s.intensity * fall * fall * std::exp(-across * across / 0.18f);
            }
            cv.add_light(px, py, s.color, i);
        }
    }
}

// Star colours, from hot blue to cool red, weighted towards white.
Color star_color(Rng& rng, bool vivid) {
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

// ---------------------------------------------------------------------------------------------
// bg2.png: 800 x 600 night sky that tiles vertically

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

Canvas make_background() {
    Canvas cv(bg_w, bg_h);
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

    Rng rng(0xC0FFEEu);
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

    // Tiny distant galaxies: soft tilted smudges.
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
    return cv;
}

// ---------------------------------------------------------------------------------------------
// comet2.png: a 40 x 40 chunk of icy rock that also serves as a landed block

struct Crater {
    float x, y, r, depth;
};

class CometRock {
  public:
    CometRock(int size, std::uint64_t seed) : size_(size), seed_(static_cast<std::uint32_t>(seed)) {
        Rng rng(seed);
        for (float& ph : phase_) {
            ph = rng.range(0, tau);
        }
        // One big crater and a couple of small ones, not overlapping.
        const std::array<float, 4> radii = {0.34f, 0.2f, 0.16f, 0.12f};
        for (float r : radii) {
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

    // Outline radius in the direction `angle`, in units of the half cell: a rounded square
    // with a slightly lumpy edge.
    float edge_radius(float angle) const {
        const float n = 3.4f;
        const float c = std::pow(std::abs(std::cos(angle)), n);
        const float s = std::pow(std::abs(std::sin(angle)), n);
        float r = std::pow(c + s, -1.0f / n);
        r *= 1.0f + 0.022f * std::sin(3 * angle + phase_[0]) +
             0.018f * std::sin(5 * angle + phase_[1]) + 0.01f * std::sin(8 * angle + phase_[2]);
        return 0.94f * r;
    }

    // 0 at the centre, 1 on the outline.
    float radial(float u, float v) const {
        return std::hypot(u, v) / edge_radius(std::atan2(v, u));
    }

    float height(float u, float v) const {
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
                h -= c.depth * (1.0f - d * d);
            }
            const float rim = (d - 1.0f) / 0.35f;
            h += c.depth * 0.5f * std::exp(-rim * rim);
        }
        return h;
    }

    // Shaded colour at a point in cell units (-1..1 across the cell); alpha 0 outside.
    Color shade(float u, float v) const {
        const float rho = radial(u, v);
        if (rho >= 1.0f) {
            return {0, 0, 0, 0};
        }
        const float half = size_ * 0.5f;
        const float outline =
            std::max(1.2f, size_ / 30.0f) / (half * edge_radius(std::atan2(v, u)));
        if (rho > 1.0f - outline) {
            return rgb(8, 10, 24);
        }

        const float e = 0.5f / half;
        const float hx = (height(u + e, v) - height(u - e, v)) / (2 * e);
        const float hy = (height(u, v + e) - height(u, v - e)) / (2 * e);
        const Vec3 n = normalize({-hx, -hy, 1.0f});

        // Dusty grey-violet rock with patches of frost.
        const float tone = 0.5f + 0.5f * fbm(u * 2.5f, v * 2.5f, 3, 0, 0, seed_ + 7);
        const float ice =
            smoothstep(0.0f, 0.3f, fbm(u * 1.6f + 11, v * 1.6f - 3, 3, 0, 0, seed_ + 13));
        Color albedo = mix(rgb(84, 84, 112), rgb(140, 142, 170), tone);
        albedo = mix(albedo, rgb(190, 228, 252), ice * 0.8f);
        const float grit = hash_unit(static_cast<int>((u + 2) * half),
                                     static_cast<int>((v + 2) * half), seed_ + 17);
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
        const float rim =
            std::pow(edge, 1.5f) * (0.25f + 0.75f * back) * smoothstep(0.7f, 0.97f, rho);

        Color c = scaled(albedo, 0.12f + 1.2f * diffuse);
        c = plus(c, rgb(30, 40, 80), 0.6f * (1.0f - diffuse));         // bluish shadows
        c = plus(c, rgb(255, 255, 255), gloss * (0.1f + 0.45f * ice)); // frost sheen
        c = plus(c, rgb(80, 200, 255), 0.9f * rim);                    // icy rim light
        c.a = 1.0f;
        return c;
    }

    Canvas render() const {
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

  private:
    int size_;
    std::uint32_t seed_;
    std::array<float, 3> phase_{};
    std::vector<Crater> craters_;
};

// ---------------------------------------------------------------------------------------------
// ship3.png: the player's ship, 90 x 60, nose up

constexpr int ship_w = 90;                 // px
constexpr int ship_h = 60;                 // px
constexpr float ship_axis = ship_w * 0.5f; // px: x of the mirror axis

// Coverage of a symmetric ship part given its left half.
Coverage ship_mask(const std::vector<Vec2>& left_half) {
    ShapeMask m(ship_w, ship_h);
    m.mirrored_polygon(left_half, ship_axis);
    return m.resolve();
}

// Lit metal: base colour, lambert from the bevel normals and a tight highlight.
Color metal(Color base, Vec3 n, float shine) {
    const float diffuse = std::max(0.0f, dot(n, light));
    const float gloss = std::pow(std::max(0.0f, dot(n, halfway)), 30.0f);
    Color c = scaled(base, 0.35f + 0.85f * diffuse);
    return plus(c, rgb(255, 255, 255), shine * gloss);
}

// Exhaust flame hanging down from (x, y).
void draw_flame(Canvas& cv, float x, float y, float half_width, float length) {
    for (int py = static_cast<int>(y) - 2; py < ship_h; ++py) {
        for (int px = static_cast<int>(x - half_width - 2);
             px <= static_cast<int>(x + half_width + 2); ++px) {
            const float fy = static_cast<float>(py) + 0.5f, fx = static_cast<float>(px) + 0.5f;
            const float t = (fy - y) / length;
            if (t < -0.3f || t > 1.0f) {
                continue;
            }
            const float w = half_width * (t < 0 ? 1.0f : std::pow(1.0f - t, 0.8f)) + 0.3f;
            const float d = (fx - x) / w;
            const float along = t < 0 ? std::exp(-t * t * 40.0f) : std::pow(1.0f - t, 1.4f);
            const float i = std::exp(-d * d * 2.0f) * along;
            const float hot = std::exp(-d * d * 6.0f) * along;
            cv.add_light(px, py, rgb(255, 120, 40), 0.9f * i);
            cv.add_light(px, py, rgb(255, 240, 190), 0.9f * hot * hot);
        }
    }
}

Canvas make_ship() {
    Canvas cv(ship_w, ship_h);

    // Left halves of the symmetric parts (x < 45); the right half is mirrored.
    const std::vector<Vec2> fuselage = {{45, 0.5f},  {42.2f, 5},  {40, 12},    {38.2f, 22},
                                        {37.2f, 34}, {37.2f, 46}, {39, 52.5f}, {45, 53.5f}};
    const std::vector<Vec2> wing = {{41, 19}, {12, 37}, {4, 43}, {3, 49}, {8, 50.5f}, {41, 48}};
    const std::vector<Vec2> pod = {{31, 26}, {33.5f, 29.5f}, {34.5f, 44},   {34, 53},
                                   {28, 53}, {27.5f, 44},    {28.5f, 29.5f}};
    const std::vector<Vec2> cannon = {{7, 27}, {8.6f, 30}, {8.8f, 46}, {5.2f, 46}, {5.4f, 30}};
    const std::vector<Vec2> fin = {{41, 36}, {20, 50}, {21, 53}, {41, 50}};

    const Coverage hull_mask = ship_mask(fuselage);
    const Coverage wing_mask = ship_mask(wing);
    const Coverage pod_mask = ship_mask(pod);
    const Coverage cannon_mask = ship_mask(cannon);
    const Coverage fin_mask = ship_mask(fin);

    ShapeMask canopy_shape(ship_w, ship_h);
    canopy_shape.ellipse(ship_axis, 28, 4.3f, 9.5f);
    const Coverage canopy_mask = canopy_shape.resolve();

    // Orange stripes across the wings, clipped to the wing.
    ShapeMask stripe_shape(ship_w, ship_h);
    stripe_shape.line(21, 31.5f, 16.5f, 50, 3.0f);
    stripe_shape.line(90 - 21, 31.5f, 90 - 16.5f, 50, 3.0f);
    const Coverage stripe_mask = product(stripe_shape.resolve(), wing_mask);

    // Panel seams, engraved into the hull.
    ShapeMask seam_shape(ship_w, ship_h);
    for (float s : {-1.0f, 1.0f}) {
        const auto side_x = [&](float x) { return ship_axis + s * (ship_axis - x); };
        seam_shape.line(side_x(39.5f), 24, side_x(26), 33, 0.6f);    // along the wing root
        seam_shape.line(side_x(13), 38.5f, side_x(9), 49, 0.6f);     // wing tip panel
        seam_shape.line(side_x(41.5f), 40, side_x(41.5f), 50, 0.6f); // beside the spine
        seam_shape.line(side_x(28.5f), 40, side_x(34), 40, 0.6f);    // engine pod cowling
    }
    seam_shape.line(40.5f, 12, 49.5f, 12, 0.6f);
    const Coverage seam_mask = seam_shape.resolve();

    // Air intakes on either side of the canopy.
    ShapeMask intake_shape(ship_w, ship_h);
    intake_shape.mirrored_polygon({{38.8f, 31}, {40.2f, 30}, {40.2f, 39}, {38.6f, 38}}, ship_axis);
    const Coverage intake_mask = intake_shape.resolve();

    // Nozzles at the back of the pods and the fuselage.
    ShapeMask nozzle_shape(ship_w, ship_h);
    nozzle_shape.rounded_rect(28.5f, 51, 33.5f, 55, 1.2f);
    nozzle_shape.rounded_rect(56.5f, 51, 61.5f, 55, 1.2f);
    nozzle_shape.rounded_rect(41.5f, 51.5f, 48.5f, 55.5f, 1.4f);
    const Coverage nozzle_mask = nozzle_shape.resolve();

    Coverage body =
        unite(unite(unite(wing_mask, fin_mask), unite(pod_mask, cannon_mask)), hull_mask);
    body = unite(body, nozzle_mask);

    // Exhaust first so the hull sits on top of the hot end.
    draw_flame(cv, 31, 54.5f, 2.2f, 5.6f);
    draw_flame(cv, 59, 54.5f, 2.2f, 5.6f);
    draw_flame(cv, 45, 55, 3.0f, 5.0f);

    // Dark rim around the whole silhouette keeps it readable over stars and comets.
    paint_mask(cv, grow(body, 1.0f), [](int, int) { return rgb(8, 10, 20); });

    const Color steel = rgb(78, 98, 140);
    const Color hull = rgb(222, 228, 238);
    const Color accent = rgb(255, 128, 36);

    const auto wing_normals = bevel_normals(unite(wing_mask, fin_mask), 1.3f, 3.0f);
    paint_mask(cv, unite(wing_mask, fin_mask), [&](int x, int y) {
        const float along = static_cast<float>(y) / ship_h;
        Color c = metal(mix(steel, rgb(52, 66, 102), along * 0.6f),
                        wing_normals[static_cast<std::size_t>(y * ship_w + x)], 0.5f);
        return c;
    });
    paint_mask(cv, stripe_mask, [&](int x, int y) {
        return metal(accent, wing_normals[static_cast<std::size_t>(y * ship_w + x)], 0.4f);
    });

    const auto pod_normals = bevel_normals(pod_mask, 1.6f, 4.0f);
    paint_mask(cv, pod_mask, [&](int x, int y) {
        return metal(rgb(170, 180, 200), pod_normals[static_cast<std::size_t>(y * ship_w + x)],
                     0.7f);
    });
    const auto cannon_normals = bevel_normals(cannon_mask, 0.9f, 3.0f);
    paint_mask(cv, cannon_mask, [&](int x, int y) {
        return metal(rgb(150, 160, 182), cannon_normals[static_cast<std::size_t>(y * ship_w + x)],
                     0.7f);
    });
    // Glowing cannon muzzles.
    for (float mx : {7.0f, 83.0f}) {
        for (int y = 24; y < 33; ++y) {
            for (int x = static_cast<int>(mx) - 4; x <= static_cast<int>(mx) + 4; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - mx,
                            dy = static_cast<float>(y) + 0.5f - 28.4f;
                cv.add_light(x, y, rgb(120, 230, 255),
                             0.6f * std::exp(-(dx * dx + dy * dy) / 2.0f));
            }
        }
    }

    const auto hull_normals = bevel_normals(hull_mask, 2.6f, 6.0f);
    paint_mask(cv, hull_mask, [&](int x, int y) {
        return metal(hull, hull_normals[static_cast<std::size_t>(y * ship_w + x)], 0.8f);
    });
    // Orange nose tip.
    ShapeMask nose_shape(ship_w, ship_h);
    nose_shape.polygon({{45, 0}, {49, 7}, {41, 7}});
    paint_mask(cv, product(nose_shape.resolve(), hull_mask), [&](int x, int y) {
        return metal(accent, hull_normals[static_cast<std::size_t>(y * ship_w + x)], 0.6f);
    });

    paint_mask(cv, seam_mask, [](int, int) { return rgb(20, 26, 44, 0.55f); });
    paint_mask(cv, intake_mask, [](int, int) { return rgb(14, 18, 30); });
    paint_mask(cv, nozzle_mask, [](int, int y) {
        const float glow = smoothstep(50, 55, static_cast<float>(y) + 0.5f);
        return mix(rgb(36, 40, 54), rgb(255, 170, 80), glow * 0.8f);
    });

    // Canopy: deep blue glass, brighter towards the front, with a sharp reflection.
    paint_mask(cv, grow(canopy_mask, 0.8f), [](int, int) { return rgb(16, 22, 40); });
    const auto glass_normals = bevel_normals(canopy_mask, 1.8f, 5.0f);
    paint_mask(cv, canopy_mask, [&](int x, int y) {
        const Vec3 n = glass_normals[static_cast<std::size_t>(y * ship_w + x)];
        const float t = clamp01((static_cast<float>(y) - 18.5f) / 19.0f);
        Color c = mix(rgb(90, 210, 255), rgb(18, 50, 120), t);
        c = scaled(c, 0.55f + 0.6f * std::max(0.0f, dot(n, light)));
        const float gloss = std::pow(std::max(0.0f, dot(n, halfway)), 12.0f);
        return plus(c, rgb(230, 250, 255), 0.9f * gloss);
    });
    ShapeMask glint_shape(ship_w, ship_h);
    glint_shape.ellipse(43.4f, 23.5f, 1.1f, 3.2f);
    paint_mask(cv, product(glint_shape.resolve(), canopy_mask),
               [](int, int) { return rgb(240, 252, 255, 0.85f); });

    // Wing-tip lights.
    for (float lx : {4.2f, 85.8f}) {
        for (int y = 44; y < 52; ++y) {
            for (int x = static_cast<int>(lx) - 3; x <= static_cast<int>(lx) + 3; ++x) {
                const float dx = static_cast<float>(x) + 0.5f - lx,
                            dy = static_cast<float>(y) + 0.5f - 47.5f;
                cv.add_light(x, y, rgb(255, 220, 120),
                             0.7f * std::exp(-(dx * dx + dy * dy) / 1.2f));
            }
        }
    }
    return cv;
}

// ---------------------------------------------------------------------------------------------
// cometfall.png: 128 x 128 application icon

Canvas make_icon() {
    constexpr int icon_px = 128; // square
    Canvas cv(icon_px, icon_px);

    ShapeMask frame_shape(icon_px, icon_px);
    frame_shape.rounded_rect(4, 4, 124, 124, 24);
    const Coverage frame = frame_shape.resolve();
    ShapeMask inner_shape(icon_px, icon_px);
    inner_shape.rounded_rect(6.5f, 6.5f, 121.5f, 121.5f, 21.5f);
    const Coverage inner = inner_shape.resolve();

    // Sky.
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float t = (static_cast<float>(y) + 0.5f) / icon_px;
            Color c = mix(rgb(8, 10, 32), rgb(26, 14, 50), t);
            const float n = 0.5f + 0.5f * fbm(x / 40.0f, y / 40.0f, 4, 0, 0, 77u);
            c = plus(c, rgb(70, 60, 150), 0.18f * n * n);
            cv.over(x, y, c);
        }
    }
    Rng rng(0x1C0Au);
    for (int i = 0; i < 70; ++i) {
        const float b = rng.uniform();
        Star s{rng.range(8, 120), rng.range(8, 90), rng.range(0.45f, 0.7f), 0.25f + 0.7f * b * b,
               star_color(rng, rng.uniform() < 0.1f)};
        draw_star(cv, s, 0);
    }
    draw_star(cv, {24.5f, 26.5f, 0.8f, 1.4f, rgb(220, 232, 255), 0.1f, 6.0f}, 0);

    // Stack of landed blocks with a gap waiting for the falling one (x in pixels, y in rows
    // counted up from the bottom).
    constexpr int block_px = 27; // a landed block, square
    const int base_y = 118 - block_px;
    const std::array<Vec2, 6> landed = {
        Vec2{10, 0}, {10 + block_px, 0},    {10 + 2 * block_px, 0}, {10 + 3 * block_px, 0},
        {10, 1},     {10 + 3 * block_px, 1}};
    int seed = 0;
    for (const Vec2& cell : landed) {
        const Canvas block = CometRock(block_px, 0xB10Cu + static_cast<unsigned>(seed++)).render();
        cv.draw(block, static_cast<int>(cell.x), base_y - static_cast<int>(cell.y) * block_px);
    }

    // Falling comet: a tail streaming up and to the right, and a halo around the head.
    constexpr int head_size = 32;
    const float hx = 10 + 1.5f * block_px + 1, hy = 47;
    const float dir_x = 0.74f, dir_y = -0.673f;
    const float tail_len = 96, head_r = 17;
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - hx;
            const float dy = static_cast<float>(y) + 0.5f - hy;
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
    cv.draw(head, static_cast<int>(std::round(hx - head_size * 0.5f)),
            static_cast<int>(std::round(hy - head_size * 0.5f)));

    // Sparks shed by the comet.
    for (int i = 0; i < 14; ++i) {
        const float t = rng.range(0.25f, 0.9f);
        const float side = rng.range(-1.0f, 1.0f) * head_r * (0.8f + t);
        Star s{hx + dir_x * t * tail_len - dir_y * side, hy + dir_y * t * tail_len + dir_x * side,
               rng.range(0.5f, 0.8f), rng.range(0.6f, 1.2f) * (1.1f - t), rgb(200, 240, 255)};
        draw_star(cv, s, 0);
    }

    // Bevelled frame: a light rim that fades towards the bottom.
    const Coverage ring = without(frame, inner);
    for (int y = 0; y < icon_px; ++y) {
        for (int x = 0; x < icon_px; ++x) {
            const float t = (static_cast<float>(y) + 0.5f) / icon_px;
            cv.over(x, y, mix(rgb(150, 190, 255, 0.75f), rgb(60, 70, 140, 0.6f), t), ring(x, y));
        }
    }
    cv.clip(frame);
    return cv;
}

// ---------------------------------------------------------------------------------------------
// Seam check for the scrolling background

int check_seam(const char* path, const char* composite_path) {
    ALLEGRO_BITMAP* bmp = al_load_bitmap(path);
    if (!bmp) {
        std::fprintf(stderr, "make_assets: cannot load %s\n", path);
        return 1;
    }
    const int w = al_get_bitmap_width(bmp), h = al_get_bitmap_height(bmp);
    if (h < 3) {
        std::fprintf(stderr, "make_assets: %s is too small to check\n", path);
        al_destroy_bitmap(bmp);
        return 1;
    }
    // Two measures per pair of rows, in 0..255 units: the mean absolute per-pixel difference
    // (stars, texture) and the change in average brightness (a gradient that fails to wrap).
    auto compare = [&](int a, int b) {
        double abs_sum = 0, step = 0;
        for (int x = 0; x < w; ++x) {
            unsigned char r1, g1, b1, r2, g2, b2;
            al_unmap_rgb(al_get_pixel(bmp, x, a), &r1, &g1, &b1);
            al_unmap_rgb(al_get_pixel(bmp, x, b), &r2, &g2, &b2);
            abs_sum += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
            step += (r2 - r1) + (g2 - g1) + (b2 - b1);
        }
        return std::pair<double, double>{abs_sum / (3.0 * w), std::abs(step) / (3.0 * w)};
    };
    std::vector<double> abs_inner, step_inner;
    for (int y = 1; y < h; ++y) {
        const auto [d, s] = compare(y - 1, y);
        abs_inner.push_back(d);
        step_inner.push_back(s);
    }
    std::sort(abs_inner.begin(), abs_inner.end());
    std::sort(step_inner.begin(), step_inner.end());
    const auto [seam_abs, seam_step] = compare(h - 1, 0);
    // The seam passes if it is no worse than the roughest join between two ordinary rows.
    const bool ok = seam_abs <= abs_inner.back() && seam_step <= step_inner.back();
    std::printf("%s: %dx%d, row %d -> row 0: diff %.3f, level step %.3f; other rows: diff median "
                "%.3f max %.3f, level step median %.3f max %.3f: %s\n",
                path, w, h, h - 1, seam_abs, seam_step, abs_inner[abs_inner.size() / 2],
                abs_inner.back(), step_inner[step_inner.size() / 2], step_inner.back(),
                ok ? "ok" : "SEAM VISIBLE");

    int rc = ok ? 0 : 2;
    if (composite_path) {
        ALLEGRO_BITMAP* twice = al_create_bitmap(w, 2 * h);
        if (twice) {
            ALLEGRO_STATE st;
            al_store_state(&st, ALLEGRO_STATE_TARGET_BITMAP);
            al_set_target_bitmap(twice);
            al_draw_bitmap(bmp, 0, 0, 0);
            al_draw_bitmap(bmp, 0, static_cast<float>(h), 0);
            al_restore_state(&st);
        }
        if (!twice || !al_save_bitmap(composite_path, twice)) {
            std::fprintf(stderr, "make_assets: cannot save %s\n", composite_path);
            rc = 1;
        }
        if (twice) {
            al_destroy_bitmap(twice);
        }
    }
    al_destroy_bitmap(bmp);
    return rc;
}

int usage() {
    std::fprintf(stderr,
                 "usage: make_assets [OUTDIR] | make_assets --check-seam BG.png [OUT.png]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        std::fprintf(stderr, "make_assets: cannot initialise Allegro\n");
        return 1;
    }
    if (!al_init_image_addon() || !al_init_primitives_addon()) {
        std::fprintf(stderr, "make_assets: cannot initialise the Allegro add-ons\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);

    if (argc > 1 && std::strcmp(argv[1], "--check-seam") == 0) {
        if (argc < 3 || argc > 4) {
            return usage();
        }
        return check_seam(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        return usage();
    }

    const std::filesystem::path out_dir = argc == 2 ? argv[1] : "assets";
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) {
        std::fprintf(stderr, "make_assets: cannot create %s: %s\n", out_dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    struct Output {
        const char* name;
        Canvas (*make)();
        bool dither;
    };
    const std::array<Output, 4> outputs = {{
        {"bg2.png", make_background, true},
        {"comet2.png", [] { return CometRock(40, 0xC0E9u).render(); }, false},
        {"ship3.png", make_ship, false},
        {"cometfall.png", make_icon, false},
    }};
    for (const Output& o : outputs) {
        const std::string path = (out_dir / o.name).string();
        if (!o.make().save(path, o.dither)) {
            std::fprintf(stderr, "make_assets: cannot save %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
