// In a browser page there is no display connection to lose.
#include "shell/lost_display.hpp"

// The canvas belongs to the page for as long as the game runs: no server can
// end or drop it, so there is nothing to watch. (A lost WebGL context is the
// browser's to restore, and the page shows what it restores.)
void end_on_lost_display() {}
