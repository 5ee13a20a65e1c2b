// X11: standard error is the terminal's, or the session's log for a game
// started from the desktop's menu; the line written there is all there is.
#include "shell/failure_box.hpp"

void show_failure_box(const char* /*line*/) {}
