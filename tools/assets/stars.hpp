#pragma once

// Stars, drawn as light: a Gaussian core, an optional wide halo and optional diffraction
// spikes. The sky and the icon scatter them; the icon's sparks are stars too.

#include "canvas.hpp"
#include "maths.hpp"
#include "noise.hpp"

// One star of a sky, placed to a fraction of a pixel.
struct Star {
    float x, y;      // px, the centre
    float sigma;     // core size
    float intensity; // peak brightness of the core
    Color color;
    float halo = 0;   // brightness of a wide soft glow
    float spikes = 0; // length of the four diffraction spikes, 0 for none
};

// Draws a star as light. With wrap_height > 0 the star also shows up on the far edge when it
// crosses the top or bottom, so a vertically scrolling image tiles cleanly.
void draw_star(Canvas& cv, const Star& s, int wrap_height);

// Star colours, from hot blue to cool red, weighted towards white.
Color star_color(Rng& rng, bool vivid);
