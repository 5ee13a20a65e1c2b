#pragma once

// Message written on standard error when the display connection is lost.
inline constexpr char lost_display_line[] = "Lost the connection to the display!\n";

// Exit status after a lost display connection: neither a normal quit (0) nor
// a failed start-up (255).
constexpr int lost_display_status = 1;

// From now on, a lost display ends the process at once, from whichever thread
// notices: the line above on standard error, then exit status 1. The display
// is lost when the X server ends, when it drops this client (as xkill or a
// desktop's Force Quit do), or when the window goes away under the game. Call
// it before the graphics library connects to the X server.
void end_on_lost_display();
