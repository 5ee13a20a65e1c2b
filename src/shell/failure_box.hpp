#pragma once

// Shows the one line of a failed start-up, already written to standard
// error, to a player who has no standard error to read it in. Each
// platform's file (failure_box_<platform>.cpp) says when and how; it returns
// once the player has seen the line, and the game then ends as it would.
void show_failure_box(const char* line);
