#pragma once

// cometfall-bench --frames [ROUNDS]: the game's own frame (render_frame) in a
// real window, where a player's CPU goes. Needs a display (Xvfb is enough:
// xvfb-run -a cometfall-bench --frames) and the game's images.
//
// CPU time per frame for boards of 0, 150, 300 and 600 blocks with a few
// comets and bullets, against two references drawn on the same display in
// the same rounds (window.hpp): a bare loop that draws only the scrolling sky
// and flips, and the same plus one batch of as many comet images as the game
// draws sprites.
//
// Frames are timed in the CPU time of the whole process, which counts the
// software renderer's threads. Rounds take the variants in turn, and the
// figures are medians; the ratios are the medians of each round's ratios,
// since the machine may be shared.
//
// Then the same frame at three window sizes, the window resized and the
// board fitted as the game does (window_scale.hpp): 800 x 600, 1600 x 1200
// and the whole screen (fullscreen), each beside the pixels a frame draws and
// its cost per pixel against 800 x 600's. These are figures, with no target.
//
// Returns 0 when every target is met, 3 when one is missed, 1 when the
// benchmark cannot run.
int frames_main(int argc, char** argv);
