/*
 * Turns drawn shapes into per-pixel coverage and reworks such masks as plain float grids. A
 * ShapeMask owns one oversized bitmap: each shape call goes through paint(), which scales mask
 * coordinates up to it, and resolve() averages its alpha back down to mask size. The free
 * functions then take finished masks and return new ones, leaving their inputs alone. Shapes must
 * be drawn before resolve(), which reads only what is on the bitmap at that moment.
 */
#include "masks.hpp"

#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Allegro ran out of memory or refused a bitmap: nothing sensible can be drawn any more.
[[noreturn]] void fatal(const char* what) {
    std::fprintf(stderr, "make_assets: %s\n", what);
    std::exit(1);
}

} // namespace

// The loop runs over a's pixels and indexes b the same way, so both masks must have equal
// dimensions; without() and unite() share this rule. Two half-covered pixels give 0.25 here.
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
        // The maximum, unlike a sum, keeps overlaps within 0..1: 0.5 and 0.5 stay 0.5.
        r.v[i] = std::max(r.v[i], b.v[i]);
    }
    return r;
}

Coverage blur(const Coverage& src, float sigma) {
    // Three sigmas hold nearly all of a Gaussian's weight: sigma 1.3 gives a radius of 4 and nine
    // weights. Sigma must be positive, as the weights divide by its square.
    const int rad = std::max(1, static_cast<int>(std::ceil(sigma * 3.0f)));
    std::vector<float> k(static_cast<std::size_t>(2 * rad + 1));
    float sum = 0;
    for (int i = -rad; i <= rad; ++i) {
        const float w = std::exp(-0.5f * static_cast<float>(i * i) / (sigma * sigma));
        k[static_cast<std::size_t>(i + rad)] = w;
        sum += w;
    }
    // Without this the cut-off tails and the sampling would change the level; with weights summing
    // to 1, a fully covered interior stays at 1.
    for (float& w : k) {
        w /= sum;
    }
    // Rows are blurred into tmp and columns from tmp into out, so no pass reads pixels it has
    // already overwritten.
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

// A straight edge blurs to about 0.5 at its old border and fades outwards. Since 0.3 already maps
// to full coverage and 0.04 to none, the border moves out. Uniting with src keeps thin parts that
// the blur would have weakened.
Coverage grow(const Coverage& src, float px) {
    Coverage b = blur(src, std::max(0.5f, px * 0.7f));
    for (float& v : b.v) {
        v = smoothstep(0.04f, 0.3f, v);
    }
    return unite(b, src);
}

std::vector<Vec3> bevel_normals(const Coverage& m, float sigma, float strength) {
    const Coverage hgt = blur(m, sigma);
    std::vector<Vec3> n(hgt.v.size());
    for (int y = 0; y < m.h; ++y) {
        for (int x = 0; x < m.w; ++x) {
            // Central differences give the slope, and the normal leans against it: at a left edge
            // height rises with x, so the normal points left. Level areas give (0, 0, 1).
            const float dx = (hgt(x + 1, y) - hgt(x - 1, y)) * 0.5f;
            const float dy = (hgt(x, y + 1) - hgt(x, y - 1)) * 0.5f;
            n[static_cast<std::size_t>(y * m.w + x)] =
                normalize({-dx * strength, -dy * strength, 1.0f});
        }
    }
    return n;
}

ShapeMask::ShapeMask(int w, int h) : w_(w), h_(h) {
    ALLEGRO_STATE st;
    // Saving these settings keeps the caller's target and bitmap options unchanged by building a
    // mask.
    al_store_state(&st, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS | ALLEGRO_STATE_TARGET_BITMAP);
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
    bmp_ = al_create_bitmap(w * supersample, h * supersample);
    if (!bmp_) {
        fatal("cannot create a memory bitmap for a shape mask");
    }
    al_set_target_bitmap(bmp_);
    // A new bitmap's contents are undefined, so it must be cleared before alpha can count as
    // coverage.
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    al_restore_state(&st);
}

template <class F> void ShapeMask::paint(F&& draw_shape) {
    ALLEGRO_STATE st;
    al_store_state(&st,
                   ALLEGRO_STATE_TARGET_BITMAP | ALLEGRO_STATE_TRANSFORM | ALLEGRO_STATE_BLENDER);
    // Allegro keeps the transform with the target bitmap, so the target has to be set before
    // al_use_transform.
    al_set_target_bitmap(bmp_);
    ALLEGRO_TRANSFORM t;
    al_identity_transform(&t);
    al_scale_transform(&t, supersample, supersample);
    al_use_transform(&t);
    // With premultiplied blending, opaque white over white stays white, so overlapping shapes on
    // one mask merge and do not add up.
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_INVERSE_ALPHA);
    draw_shape(al_map_rgba(255, 255, 255, 255));
    al_restore_state(&st);
}

void ShapeMask::polygon(const std::vector<Vec2>& pts) {
    // Twice the signed area, by the shoelace formula. With y downwards a positive sum means
    // clockwise on screen: (0,0), (1,0), (1,1) gives 1, and such points are passed on in reverse.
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

void ShapeMask::mirrored_polygon(const std::vector<Vec2>& pts, float axis) {
    polygon(pts);
    std::vector<Vec2> m;
    // Mirroring flips the winding, and walking backwards flips it back. With axis 45, x = 41 lands
    // on 49.
    for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
        m.push_back({2 * axis - it->x, it->y});
    }
    polygon(m);
}

void ShapeMask::ellipse(float cx, float cy, float rx, float ry) {
    paint([&](ALLEGRO_COLOR c) { al_draw_filled_ellipse(cx, cy, rx, ry, c); });
}

void ShapeMask::rounded_rect(float x1, float y1, float x2, float y2, float r) {
    paint([&](ALLEGRO_COLOR c) { al_draw_filled_rounded_rectangle(x1, y1, x2, y2, r, r, c); });
}

void ShapeMask::line(float x1, float y1, float x2, float y2, float thickness) {
    paint([&](ALLEGRO_COLOR c) { al_draw_line(x1, y1, x2, y2, c, thickness); });
}

Coverage ShapeMask::resolve() const {
    Coverage out(w_, h_);
    ALLEGRO_LOCKED_REGION* lr =
        al_lock_bitmap(bmp_, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_READONLY);
    if (!lr) {
        fatal("cannot read back a shape mask");
    }
    // Scales a full block of 16 samples at alpha 255 to 1; four opaque samples out of 16 give
    // 0.25.
    const float norm = 1.0f / (255.0f * supersample * supersample);
    for (int y = 0; y < h_; ++y) {
        for (int x = 0; x < w_; ++x) {
            int sum = 0;
            for (int sy = 0; sy < supersample; ++sy) {
                // Rows are found through the pitch, since the locked region's stride need not
                // equal the row's width in bytes.
                const auto* row = static_cast<const unsigned char*>(lr->data) +
                                  static_cast<long>(y * supersample + sy) * lr->pitch;
                for (int sx = 0; sx < supersample; ++sx) {
                    // This format stores red, green, blue, alpha in byte order, so offset 3 is the
                    // alpha.
                    sum += row[(x * supersample + sx) * 4 + 3];
                }
            }
            out.ref(x, y) = static_cast<float>(sum) * norm;
        }
    }
    al_unlock_bitmap(bmp_);
    return out;
}
