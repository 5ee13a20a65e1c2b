#pragma once

// Deterministic randomness: a seeded generator for scattering things, and hashed gradient
// noise for textures. Everything is a pure function of its seed, so the images come out the
// same on every run.

#include <cstdint>

// Seeded generator for scattering things (stars, craters, sparks).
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

// A hash of a lattice point, spread evenly over 0..1.
float hash_unit(std::int32_t x, std::int32_t y, std::uint32_t seed);

// i modulo period, always in 0 .. period - 1; i itself when period is not positive.
int wrap_index(int i, int period);

// Gradient noise on an integer lattice, roughly in -1..1. A positive period makes the lattice
// wrap along that axis, which makes the noise tile with that many cells.
float gradient_noise(float x, float y, int period_x, int period_y, std::uint32_t seed);

// Fractal sum of gradient noise, normalised to roughly -1..1.
float fbm(float x, float y, int octaves, int period_x, int period_y, std::uint32_t seed);
