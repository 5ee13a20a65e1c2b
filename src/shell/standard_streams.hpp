#pragma once

// Makes the process safe to start with whatever standard streams it was
// given, before anything else runs. On every platform:
// - a reader that goes away (`cometfall | head -n 1`) costs only the trace
//   lines written after it, not the game;
// - a standard stream that is closed, or that the process was started
//   without, is opened on the platform's null device, so that writing the
//   trace or a start-up message to it loses the text and nothing else;
// - the trace goes out byte for byte as written: lines end in "\n".
// Streams that are open are left where they point. Each platform's file
// (standard_streams_<platform>.cpp) says how.
void prepare_standard_streams();
