#pragma once

#include <allegro5/allegro.h>

// Gives the game's window, just opened, the game's own icon where the
// platform shows one in the window's title bar and task bar button and the
// library does not set it. Each platform's file (window_icon_<platform>.cpp)
// says what it does; no image file is read.
void show_window_icon(ALLEGRO_DISPLAY* display);
