// ship3.png: the player's ship, 90 x 60, nose up.

#include "images.hpp"
#include "masks.hpp"
#include "maths.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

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

// The bevel normal at a pixel, from bevel_normals of a ship-sized mask.
Vec3 normal_at(const std::vector<Vec3>& normals, int x, int y) {
    return normals[static_cast<std::size_t>(y * ship_w + x)];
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

// A small round light such as a cannon muzzle or a wing-tip lamp: brightness
// peak * exp(-d * d / spread) at d px from its centre, added over a box of pixels around it.
struct GlowSpot {
    Vec2 centre;     // px
    int reach;       // columns lit on each side of the centre's column
    int top, bottom; // rows lit: top .. bottom - 1
    Color color;
    float peak;   // brightness at the centre
    float spread; // px squared
};

void draw_glow_spot(Canvas& cv, const GlowSpot& s) {
    for (int y = s.top; y < s.bottom; ++y) {
        for (int x = static_cast<int>(s.centre.x) - s.reach;
             x <= static_cast<int>(s.centre.x) + s.reach; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - s.centre.x,
                        dy = static_cast<float>(y) + 0.5f - s.centre.y;
            cv.add_light(x, y, s.color, s.peak * std::exp(-(dx * dx + dy * dy) / s.spread));
        }
    }
}

// The ship's parts as coverage masks, drawn once and shared by the painting steps.
struct ShipMasks {
    Coverage hull; // the fuselage
    Coverage wing;
    Coverage pod;    // the two engine pods
    Coverage cannon; // one at each wing tip
    Coverage fin;
    Coverage canopy;
    Coverage stripe; // orange, across the wings
    Coverage seam;   // panel seams, engraved into the hull
    Coverage intake; // air intakes on either side of the canopy
    Coverage nozzle; // at the back of the pods and the fuselage
};

ShipMasks ship_masks() {
    ShipMasks m;

    // Left halves of the symmetric parts (x < 45); the right half is mirrored.
    const std::vector<Vec2> fuselage = {{45, 0.5f},  {42.2f, 5},  {40, 12},    {38.2f, 22},
                                        {37.2f, 34}, {37.2f, 46}, {39, 52.5f}, {45, 53.5f}};
    const std::vector<Vec2> wing = {{41, 19}, {12, 37}, {4, 43}, {3, 49}, {8, 50.5f}, {41, 48}};
    const std::vector<Vec2> pod = {{31, 26}, {33.5f, 29.5f}, {34.5f, 44},   {34, 53},
                                   {28, 53}, {27.5f, 44},    {28.5f, 29.5f}};
    const std::vector<Vec2> cannon = {{7, 27}, {8.6f, 30}, {8.8f, 46}, {5.2f, 46}, {5.4f, 30}};
    const std::vector<Vec2> fin = {{41, 36}, {20, 50}, {21, 53}, {41, 50}};

    m.hull = ship_mask(fuselage);
    m.wing = ship_mask(wing);
    m.pod = ship_mask(pod);
    m.cannon = ship_mask(cannon);
    m.fin = ship_mask(fin);

    ShapeMask canopy_shape(ship_w, ship_h);
    canopy_shape.ellipse(ship_axis, 28, 4.3f, 9.5f);
    m.canopy = canopy_shape.resolve();

    ShapeMask stripe_shape(ship_w, ship_h);
    stripe_shape.line(21, 31.5f, 16.5f, 50, 3.0f);
    stripe_shape.line(90 - 21, 31.5f, 90 - 16.5f, 50, 3.0f);
    m.stripe = product(stripe_shape.resolve(), m.wing);

    ShapeMask seam_shape(ship_w, ship_h);
    for (float s : {-1.0f, 1.0f}) {
        const auto side_x = [&](float x) { return ship_axis + s * (ship_axis - x); };
        seam_shape.line(side_x(39.5f), 24, side_x(26), 33, 0.6f);    // along the wing root
        seam_shape.line(side_x(13), 38.5f, side_x(9), 49, 0.6f);     // wing tip panel
        seam_shape.line(side_x(41.5f), 40, side_x(41.5f), 50, 0.6f); // beside the spine
        seam_shape.line(side_x(28.5f), 40, side_x(34), 40, 0.6f);    // engine pod cowling
    }
    seam_shape.line(40.5f, 12, 49.5f, 12, 0.6f);
    m.seam = seam_shape.resolve();

    ShapeMask intake_shape(ship_w, ship_h);
    intake_shape.mirrored_polygon({{38.8f, 31}, {40.2f, 30}, {40.2f, 39}, {38.6f, 38}}, ship_axis);
    m.intake = intake_shape.resolve();

    ShapeMask nozzle_shape(ship_w, ship_h);
    nozzle_shape.rounded_rect(28.5f, 51, 33.5f, 55, 1.2f);
    nozzle_shape.rounded_rect(56.5f, 51, 61.5f, 55, 1.2f);
    nozzle_shape.rounded_rect(41.5f, 51.5f, 48.5f, 55.5f, 1.4f);
    m.nozzle = nozzle_shape.resolve();
    return m;
}

constexpr Color steel = rgb(78, 98, 140);
constexpr Color hull_white = rgb(222, 228, 238);
constexpr Color accent = rgb(255, 128, 36);

// One flame under each pod and a wider one under the fuselage.
void draw_exhaust(Canvas& cv) {
    draw_flame(cv, 31, 54.5f, 2.2f, 5.6f);
    draw_flame(cv, 59, 54.5f, 2.2f, 5.6f);
    draw_flame(cv, 45, 55, 3.0f, 5.0f);
}

// Dark rim around the whole silhouette keeps it readable over stars and comets.
void paint_outline(Canvas& cv, const ShipMasks& m) {
    Coverage body = unite(unite(unite(m.wing, m.fin), unite(m.pod, m.cannon)), m.hull);
    body = unite(body, m.nozzle);
    paint_mask(cv, grow(body, 1.0f), [](int, int) { return rgb(8, 10, 20); });
}

// Steel wings and fins, darker towards the back, with the orange stripes.
void paint_wings(Canvas& cv, const ShipMasks& m) {
    const auto wing_normals = bevel_normals(unite(m.wing, m.fin), 1.3f, 3.0f);
    paint_mask(cv, unite(m.wing, m.fin), [&](int x, int y) {
        const float along = static_cast<float>(y) / ship_h;
        Color c =
            metal(mix(steel, rgb(52, 66, 102), along * 0.6f), normal_at(wing_normals, x, y), 0.5f);
        return c;
    });
    paint_mask(cv, m.stripe,
               [&](int x, int y) { return metal(accent, normal_at(wing_normals, x, y), 0.4f); });
}

// The engine pods, and the cannons with their glowing muzzles.
void paint_pods_and_cannons(Canvas& cv, const ShipMasks& m) {
    const auto pod_normals = bevel_normals(m.pod, 1.6f, 4.0f);
    paint_mask(cv, m.pod, [&](int x, int y) {
        return metal(rgb(170, 180, 200), normal_at(pod_normals, x, y), 0.7f);
    });
    const auto cannon_normals = bevel_normals(m.cannon, 0.9f, 3.0f);
    paint_mask(cv, m.cannon, [&](int x, int y) {
        return metal(rgb(150, 160, 182), normal_at(cannon_normals, x, y), 0.7f);
    });
    for (float x : {7.0f, 83.0f}) {
        draw_glow_spot(cv, {{x, 28.4f}, 4, 24, 33, rgb(120, 230, 255), 0.6f, 2.0f});
    }
}

// The white fuselage with its orange nose tip.
void paint_hull(Canvas& cv, const ShipMasks& m) {
    const auto hull_normals = bevel_normals(m.hull, 2.6f, 6.0f);
    paint_mask(cv, m.hull, [&](int x, int y) {
        return metal(hull_white, normal_at(hull_normals, x, y), 0.8f);
    });
    ShapeMask nose_shape(ship_w, ship_h);
    nose_shape.polygon({{45, 0}, {49, 7}, {41, 7}});
    paint_mask(cv, product(nose_shape.resolve(), m.hull),
               [&](int x, int y) { return metal(accent, normal_at(hull_normals, x, y), 0.6f); });
}

// Panel seams, air intakes, and nozzles glowing at their back ends.
void paint_details(Canvas& cv, const ShipMasks& m) {
    paint_mask(cv, m.seam, [](int, int) { return rgb(20, 26, 44, 0.55f); });
    paint_mask(cv, m.intake, [](int, int) { return rgb(14, 18, 30); });
    paint_mask(cv, m.nozzle, [](int, int y) {
        const float glow = smoothstep(50, 55, static_cast<float>(y) + 0.5f);
        return mix(rgb(36, 40, 54), rgb(255, 170, 80), glow * 0.8f);
    });
}

// Canopy: deep blue glass, brighter towards the front, with a sharp reflection.
void paint_canopy(Canvas& cv, const ShipMasks& m) {
    paint_mask(cv, grow(m.canopy, 0.8f), [](int, int) { return rgb(16, 22, 40); });
    const auto glass_normals = bevel_normals(m.canopy, 1.8f, 5.0f);
    paint_mask(cv, m.canopy, [&](int x, int y) {
        const Vec3 n = normal_at(glass_normals, x, y);
        const float t = clamp01((static_cast<float>(y) - 18.5f) / 19.0f);
        Color c = mix(rgb(90, 210, 255), rgb(18, 50, 120), t);
        c = scaled(c, 0.55f + 0.6f * std::max(0.0f, dot(n, light)));
        const float gloss = std::pow(std::max(0.0f, dot(n, halfway)), 12.0f);
        return plus(c, rgb(230, 250, 255), 0.9f * gloss);
    });
    ShapeMask glint_shape(ship_w, ship_h);
    glint_shape.ellipse(43.4f, 23.5f, 1.1f, 3.2f);
    paint_mask(cv, product(glint_shape.resolve(), m.canopy),
               [](int, int) { return rgb(240, 252, 255, 0.85f); });
}

void light_wing_tips(Canvas& cv) {
    for (float x : {4.2f, 85.8f}) {
        draw_glow_spot(cv, {{x, 47.5f}, 3, 44, 52, rgb(255, 220, 120), 0.7f, 1.2f});
    }
}

} // namespace

// Painted back to front: the exhaust first so the hull sits on top of the hot end.
Canvas make_ship() {
    Canvas cv(ship_w, ship_h);
    const ShipMasks masks = ship_masks();
    draw_exhaust(cv);
    paint_outline(cv, masks);
    paint_wings(cv, masks);
    paint_pods_and_cannons(cv, masks);
    paint_hull(cv, masks);
    paint_details(cv, masks);
    paint_canopy(cv, masks);
    light_wing_tips(cv);
    return cv;
}
