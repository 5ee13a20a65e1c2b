// The game in a window of its own (X11, Windows): the frame's own order, and a
// clock that runs whatever becomes of the window.
#include "shell/page.hpp"

// The frame is drawn, shown, and then its back buffer cleared for the next.
void clear_back_buffer_at(FrameStep step) {
    if (step == FrameStep::after_flip) {
        al_clear_to_color(al_map_rgb(0, 0, 0));
    }
}

// A minimised or covered window keeps ticking: the game never stops its clock.
void hold_timer_while_hidden(ALLEGRO_TIMER* /*timer*/) {}

// The drivers keep their textures as they see fit.
void prepare_image_loading() {}
