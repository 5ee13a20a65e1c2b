#pragma once

// The boards of the tick and memory-frame benchmarks that play reaches
// (units.hpp), made through the simulator; the boards laid out by hand are
// in boards.hpp.

#include "sim.hpp"

// Typical play: snapshots every 1,000 ticks of random play, from tick 3,000
// on, every pass checked as the simulator plays. Made on the first call; a
// violation ends the process with status 1.
constexpr int typical_count = 24;
const SimSnapshot* typical_boards();

// The fullest tick the pools allow: 20 live comets, 50 live bullets, 600
// blocks of which 300 fall, mode 2. Made on the first call.
const SimSnapshot& worst_board();
