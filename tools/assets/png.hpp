#pragma once

// Saving 8-bit images as PNG. Truecolour images go through Allegro's own saver; palette
// images are written here with zlib, since Allegro always saves RGBA and a palette is what
// makes the sky and the page's icons light.

#include "image8.hpp"

#include <string>

// Saves the image as RGBA through Allegro.
bool save_truecolour_png(const std::string& path, const Image8& img);

// Saves the image as a palette PNG of at most 256 colours (with a tRNS chunk when any colour
// is not opaque). Fails if the image has more than 256 distinct colours: quantise it first.
bool save_palette_png(const std::string& path, const Image8& img);
