// Windows: the window may be resized by its edges, maximised from its title
// bar and made fullscreen by the maximise box; the board follows
// (window_scale_desktop.cpp).
#include "shell/window_scale.hpp"

void allow_window_resize() {
    al_set_new_display_flags(al_get_new_display_flags() | ALLEGRO_RESIZABLE);
}
