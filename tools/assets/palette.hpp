#pragma once

// Reducing an 8-bit image to at most 256 colours, so it can be saved as a palette PNG. Works in
// integers only, so the result follows from the 8-bit pixels alone.

#include "image8.hpp"

// Replaces every pixel by one of at most `colours` colours: a median cut over the image's
// colours, each weighing the cube root of its pixel count, refined by a few rounds of
// k-means; then each pixel takes its nearest palette colour, without dither. An image that already
// has few enough colours is left as it is.
void quantise(Image8& img, int colours);
