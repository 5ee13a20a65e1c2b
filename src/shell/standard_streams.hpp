#pragma once

// Makes the process safe to start with whatever standard streams it was
// given, before anything else runs:
// - SIGPIPE is ignored, so a reader that goes away (`cometfall | head -n 1`)
//   costs only the trace lines written after it, not the game;
// - each of descriptors 0, 1 and 2 that is closed gets /dev/null, so that the
//   trace and the start-up message never land in a file the libraries open
//   later (such as the connection to the X server).
// Descriptors that are open are left as they are.
void prepare_standard_streams();
