// Windows: the game's window belongs to the process itself, made and served
// by the system it runs on, not by a display server at the other end of a
// connection; there is no connection that a server could end or drop while
// the game plays, so nothing is set up here. What comes closest, a lost
// Direct3D device (another program takes the screen, the session is locked),
// Allegro handles itself: it recreates the device and its bitmaps, and play
// goes on. When the window is closed or Windows ends the session, the game
// gets the ordinary close request and ends with 0.
#include "shell/lost_display.hpp"

void end_on_lost_display() {}
