#pragma once

// Trace capture: a stdio stream that the game's trace can be pointed at,
// which reads what the game writes line by line, without allocating, and
// sorts the lines into positions ("x:y"), "col" and anything else.

#include <cstddef>
#include <cstdio>

struct TraceTap {
    char line[48];
    int length;
    bool overlong;            // the current line did not fit: not a game line
    long long positions;      // "x:y" lines
    long long cols;           // "col" lines
    long long others;         // anything else
    int last_x, last_y;       // the last position line
    bool col_before_position; // a "col" came while no position line preceded it in the pass
    // Since the last reset_pass: the lines of one pass.
    int pass_positions;
    int pass_cols;
};

// A stdio stream that feeds the tap; its buffer is the given static storage.
std::FILE* open_trace_tap(TraceTap& tap, char* buffer, std::size_t size);

// Starts the counts of a new pass.
void reset_pass(TraceTap& tap);
