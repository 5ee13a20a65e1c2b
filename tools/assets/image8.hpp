#pragma once

#include <cstdint>
#include <vector>

// An image in 8 bits per channel: r, g, b, a for each pixel, row by row, with straight alpha
// as PNG stores it.
struct Image8 {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;
};
