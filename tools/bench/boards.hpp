#pragma once

// Every board the benchmarks time, built in one place: the typical and the
// worst boards of the tick and memory-frame benchmarks (units.hpp), and the
// crowded board the frame is timed on in a real window (the --frames and
// --play modes, frames.hpp and play.hpp) and checked on pixel for pixel (the
// frame-match test, tests/shell/frame_match_test.cpp), so that the test
// checks what the benchmark times.

#include "grid/grid.hpp"
#include "shell/game.hpp"
#include "sim.hpp"

// Fills slots 0 to count - 1 with a pile of blocks: one a cell from the
// bottom row up, left to right within a row, resting on the cell centres;
// past the 300 cells a second layer 10 px above the centres, falling between
// the rows. The other fields of the slots are left as they are.
void pile_blocks(Block block[], int count);

// The board --frames times: `blocks` blocks piled from the bottom row up
// (pile_blocks); 8 comets in the window, the first partly above it; 10
// bullets; the ship low in the middle. The images are left unset.
void frame_board(GameState& game, int blocks);

// Typical play: snapshots every 1,000 ticks of random play, from tick 3,000
// on, every pass checked as the simulator plays. Made on the first call; a
// violation ends the process with status 1.
constexpr int typical_count = 24;
const SimSnapshot* typical_boards();

// The fullest tick the pools allow: 20 live comets, 50 live bullets, 600
// blocks of which 300 fall, mode 2. Made on the first call.
const SimSnapshot& worst_board();
