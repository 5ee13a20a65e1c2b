#pragma once

// What differs when the game runs in a browser page rather than in a window of
// its own: when the back buffer is cleared, what happens to the clock while
// the player cannot see the game, and how the images are kept. The page's
// file (page_web.cpp) says why; the desktop's (page_desktop.cpp) keeps the
// game's own order and clock.

#include <allegro5/allegro.h>

// The two places in a frame where the back buffer may be cleared to black.
enum class FrameStep {
    before_drawing, // the frame's first step, before its layers
    after_flip,     // its last, once the frame is shown
};

// Clears the back buffer to black if `step` is where this platform clears it:
// after the flip in a window of its own, before drawing in a browser page.
// Exactly one of the two steps clears, so every frame is drawn over black.
void clear_back_buffer_at(FrameStep step);

// In a browser page: stops `timer` while the page is hidden and resumes it when
// the page is shown again, so no ticks pile up unseen. Elsewhere, nothing: the
// timer runs on whatever the window's state.
void hold_timer_while_hidden(ALLEGRO_TIMER* timer);

// Before the images load: in a browser page, asks for textures that are not
// also kept in memory. Elsewhere, nothing: the desktop's drivers keep what
// they need to restore a lost device.
void prepare_image_loading();
