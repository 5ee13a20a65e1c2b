// The game in a browser page: the page scales the canvas to the browser's
// window itself (tools/web), and the display keeps its 800 x 600 pixels, so
// the frame and the pointer stay as they are.
#include "shell/window_scale.hpp"

void allow_window_resize() {}

void follow_window(ALLEGRO_EVENT& /*ev*/) {}

void show_board() {}

void release_board() {}
