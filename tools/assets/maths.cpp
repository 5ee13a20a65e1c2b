/*
 * Supplies the interpolation, vector and colour arithmetic, plus the two constant directions used
 * for shading.
 */
#include "maths.hpp"

#include <algorithm>
#include <cmath>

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

Vec3 normalize(Vec3 v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction, so it becomes one facing the viewer instead of dividing by
    // zero.
    return len > 0 ? Vec3{v.x / len, v.y / len, v.z / len} : Vec3{0, 0, 1};
}

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

const Vec3 light = normalize({-0.5f, -0.7f, 0.62f});
// Must stay below light, which it reads during initialisation; adding 1 to z adds the viewer's
// direction.
const Vec3 halfway = normalize({light.x, light.y, light.z + 1.0f});

Color mix(Color p, Color q, float t) {
    return {lerp(p.r, q.r, t), lerp(p.g, q.g, t), lerp(p.b, q.b, t), lerp(p.a, q.a, t)};
}

Color scaled(Color c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Color plus(Color p, Color q, float k) {
    return {p.r + q.r * k, p.g + q.g * k, p.b + q.b * k, p.a};
}
