#pragma once

// Every board the benchmarks time is built in this folder, in two files:
// - here, the boards laid out by hand from the game alone: the crowded board
//   the frame is timed on in a real window (the --frames and --play modes,
//   frames.hpp and play.hpp) and checked on pixel for pixel (the frame-match
//   test, tests/shell/frame_match_test.cpp, and the Windows and browser
//   builds' frame comparisons), so that the tests check what the benchmark
//   times; they build on every platform;
// - in played_boards.hpp, the typical and the worst boards of the tick and
//   memory-frame benchmarks (units.hpp), which need the simulator, a tool of
//   the Linux build.

#include "grid/grid.hpp"
#include "shell/game.hpp"

// Fills slots 0 to count - 1 with a pile of blocks: one a cell from the
// bottom row up, left to right within a row, resting on the cell centres;
// past the 300 cells a second layer 10 px above the centres, falling between
// the rows. The other fields of the slots are left as they are.
void pile_blocks(Block block[], int count);

// The board --frames times: `blocks` blocks piled from the bottom row up
// (pile_blocks); 8 comets in the window, the first partly above it; 10
// bullets; the ship low in the middle. The images are left unset.
void frame_board(GameState& game, int blocks);
