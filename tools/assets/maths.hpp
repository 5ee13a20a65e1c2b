#pragma once

// The small maths every image shares: scalar easing, 2-D points, 3-D normals, the key light
// and straight (not premultiplied) colours.

constexpr float pi = 3.14159265358979f;
constexpr float tau = 2.0f * pi;

float clamp01(float v);
float smoothstep(float e0, float e1, float v);
float lerp(float a, float b, float t);

struct Vec2 {
    float x = 0, y = 0;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

Vec3 normalize(Vec3 v);
float dot(Vec3 a, Vec3 b);

// Key light for every sprite: from the upper left, in image coordinates (y grows downwards,
// z points out of the screen). `halfway` lies between it and the viewer, for highlights.
extern const Vec3 light;
extern const Vec3 halfway;

// Straight (not premultiplied) colour, components nominally 0..1.
struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

constexpr Color rgb(int r, int g, int b, float a = 1.0f) {
    return {r / 255.0f, g / 255.0f, b / 255.0f, a};
}

Color mix(Color p, Color q, float t);
Color scaled(Color c, float k);
// p plus k times q; the alpha stays p's.
Color plus(Color p, Color q, float k = 1.0f);
