#pragma once

// The crowded board the frame is timed on (the --frames and --play modes,
// frames.hpp and play.hpp) and checked on pixel for pixel (the frame-match
// test, tests/shell/frame_match_test.cpp), built in one place so that the
// test checks what the benchmark times.

#include "grid/grid.hpp"

// Fills slots 0 to count - 1 with a pile of blocks: one a cell from the
// bottom row up, left to right within a row, resting on the cell centres;
// past the 300 cells a second layer 10 px above the centres, falling between
// the rows. The other fields of the slots are left as they are.
void pile_blocks(Block block[], int count);
