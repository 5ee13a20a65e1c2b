// A browser page: standard error goes to the page's console, where the page's
// own tests read it; the page shows nothing more.
#include "shell/failure_box.hpp"

void show_failure_box(const char* /*line*/) {}
