// A browser page: the game draws into a canvas, which has no icon; the tab
// shows the page's own.
#include "shell/window_icon.hpp"

void show_window_icon(ALLEGRO_DISPLAY* /*display*/) {}
