#pragma once

// make_assets draws Cometfall's images procedurally; this file names the images. Each is
// drawn on a float canvas in memory, so no display is needed, and all randomness comes from
// fixed seeds, so running the tool again gives byte-identical images (on Debian 12 and 13
// alike: see angle_of in comet.cpp).
//
// Shapes with straight edges (ship parts, the icon frame) are rasterised by Allegro's
// primitives add-on into supersampled masks; soft things (sky, nebula, stars, the rock
// surface) are shaded per pixel. Colours are composited in floating point with premultiplied
// alpha and only converted to 8 bits, with straight alpha as PNG expects, when an image is
// saved. The sky and the page's icons are then reduced to a palette of 256 colours, which
// makes them a fraction of their truecolour size.
//
// The image maker's parts, each readable alone:
//   maths.hpp    easing, vectors, the key light, colours
//   noise.hpp    the seeded generator and the tiling gradient noise
//   canvas.hpp   the float canvas and its conversion to 8 bits
//   palette.hpp  reducing an image to 256 colours
//   png.hpp      saving PNG files, truecolour or with a palette
//   masks.hpp    coverage masks: rasterised shapes, blur, bevel normals, painting through one
//   stars.hpp    stars drawn as light
//   comet.hpp    the icy rock, shared by comet2.png and the icon
//   seam.hpp     the check that the scrolling sky tiles
//   main.cpp     the command line, and the check that the shipped images are as drawn
// and one file per image: background.cpp, comet.cpp, ship.cpp, icon.cpp.

#include "canvas.hpp"

// bg2.png: an 800 x 600 night sky that tiles vertically (saved with a palette).
Canvas make_background();

// comet2.png: a 40 x 40 chunk of icy rock that also serves as a landed block.
Canvas make_comet();

// ship3.png: the player's ship, 90 x 60, nose up.
Canvas make_ship();

// The application icon, px x px: cometfall.png (128) for the desktop and the page's icons. A
// framed icon has a bevelled frame and transparent rounded corners; a maskable one is sky to
// its edges, for the launchers that cut icons to a shape of their own.
enum class IconShape { framed, maskable };
Canvas make_icon(int px, IconShape shape);
