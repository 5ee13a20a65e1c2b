// Windows: the window keeps its 800 x 600 for now. A resizable window gets
// Windows' sizing frame, and the tests under Wine measure the window with
// it; the board would follow a resize as on X11 (window_scale_desktop.cpp).
#include "shell/window_scale.hpp"

void allow_window_resize() {}
