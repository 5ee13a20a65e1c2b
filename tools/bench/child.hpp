#pragma once

// The child processes of the --play mode (play.hpp): each plays one loop in
// a process of its own, so that its CPU time is the whole process's. The
// parent starts it, waits until it says it is ready, measures it and ends it.

#include <string>

// What one child did while it was measured.
struct ChildRun {
    bool ok;            // it started, said it was ready and could be measured
    int sprites;        // what its frames showed as it started to be measured
    double cpu_per_sec; // CPU seconds per second of play
};

// This program's own path, for starting children of it; empty when unknown.
std::string own_path();

// Starts `self --play-child NAME SPRITES`, waits for its ready line, lets it
// settle for a second, then measures its CPU over `seconds` and ends it.
ChildRun run_child(const std::string& self, const char* name, int sprites, int seconds);

// The child's side: tells the parent that its loop starts now and how many
// sprites its frames show.
void tell_parent_ready(int sprites);
