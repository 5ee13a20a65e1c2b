#pragma once

// The window's size, and how the board fills it. The game's world, its frame
// and its pointer are 800 x 600 game pixels whatever the window; on the
// desktop the player may resize the window, maximise it or make it
// fullscreen (on X11: window_resize_<platform>.cpp), and the board is then
// shown at the largest 4 : 3 size the window holds, centred on black. The
// desktop's file (window_scale_desktop.cpp) says how; in a browser page (window_scale_web.cpp) the
// page scales the canvas itself and the display keeps its size, so nothing happens here.

#include <allegro5/allegro.h>

// Before the window opens: asks for one the desktop may resize, where the
// platform's file (window_resize_<platform>.cpp) allows it.
void allow_window_resize();

// For the event the loop has just taken, before the pass handles it: a resize
// is acknowledged and the board fitted to the new size, and a mouse event's
// position becomes the game pixel under the pointer. Other events pass as
// they are; at 800 x 600 every event does.
void follow_window(ALLEGRO_EVENT& ev);

// After the frame's layers, before the flip: while the window is not
// 800 x 600, the layers went to the board's own bitmap, and this draws it on
// the window's back buffer at its fit, on black. At 800 x 600 the layers went
// straight to the back buffer, and this does nothing.
void show_board();

// At shutdown, before the window is released: releases the board's bitmap.
void release_board();

// Where the board lies in a window of the given size: the largest 4 : 3
// rectangle that fits, centred, in window pixels.
struct BoardFit {
    int x;
    int y;
    int w;
    int h;
};
BoardFit fit_board(int window_width, int window_height);

// The game pixel under window position `p` on one axis, where the board
// starts at `start` and spans `span` window pixels for `board_span` game
// pixels. Where the board leaves bars on this axis (`bars`), a position over
// a bar, or past it, counts as the board's nearest edge; where it does not,
// positions past the window (the pointer dragged out of it) map as they are.
int board_pixel(int p, int start, int span, int board_span, bool bars);
