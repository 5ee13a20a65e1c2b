#pragma once

// Message written on standard error when the display connection is lost.
inline constexpr char lost_display_line[] = "Lost the connection to the display!\n";

// Exit status after a lost display connection: neither a normal quit (0) nor
// a failed start-up (255).
constexpr int lost_display_status = 1;

// From now on, a lost display ends the process at once, from whichever thread
// notices: the line above on standard error, then exit status 1. Call it
// before the graphics library opens the display. What "lost" means, and
// whether it can happen at all, is the platform's: each platform's file
// (lost_display_<platform>.cpp) says.
void end_on_lost_display();
