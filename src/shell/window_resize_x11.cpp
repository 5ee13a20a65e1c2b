// X11: the window manager may resize the window, maximise it and make it
// fullscreen; the board follows (window_scale_desktop.cpp).
#include "shell/window_scale.hpp"

void allow_window_resize() {
    al_set_new_display_flags(al_get_new_display_flags() | ALLEGRO_RESIZABLE);
}
