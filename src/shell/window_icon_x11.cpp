// X11: the window is given no icon of its own. Desktops show the one that
// the game's menu entry names (packaging/cometfall.desktop).
#include "shell/window_icon.hpp"

void show_window_icon(ALLEGRO_DISPLAY* /*display*/) {}
