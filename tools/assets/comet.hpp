#pragma once

// The icy rock of comet2.png, which the game also draws as a landed block. The icon draws
// more of them at other sizes and seeds: its stack of blocks and the falling comet's head.

#include "canvas.hpp"

#include <array>
#include <cstdint>
#include <vector>

// A crater on the rock, in cell units (-1..1 across the cell).
struct Crater {
    float x, y, r, depth;
};

// One rock: its outline and craters come from the seed; render() shades it into a square
// canvas of the given size, 5x5 supersampled.
class CometRock {
  public:
    CometRock(int size, std::uint64_t seed);

    Canvas render() const;

  private:
    // Outline radius in the direction `angle`, in units of the half cell: a rounded square
    // with a slightly lumpy edge.
    float edge_radius(float angle) const;
    // 0 at the centre, 1 on the outline.
    float radial(float u, float v) const;
    // Height of the surface above the cell's plane: a dome pitted by the craters.
    float height(float u, float v) const;
    // Shaded colour at a point in cell units (-1..1 across the cell); alpha 0 outside.
    Color shade(float u, float v) const;

    int size_; // px, width and height
    std::uint32_t seed_;
    std::array<float, 3> phase_{}; // of the outline's lumps
    std::vector<Crater> craters_;
};
