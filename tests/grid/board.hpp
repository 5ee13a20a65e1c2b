#pragma once

#include "support/test_support.hpp"

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

// The lists of a row as plain vectors, so failures print the points.
std::vector<Point> points_of(const PointList& list);

// The simulator's board invariants (check_board in tools/sim/checks.hpp) as
// a test assertion: the row lists, the fixed tables and the blocks.
testing::AssertionResult board_consistent(const GameState& game);

// A board set up from a picture, with the comets kept out of the way.
//
// board() takes rows of 20 characters, the highest row first and row 0 last:
//   'X'  a resting block, registered: its cell is listed as occupied
//   'o'  a resting block whose cell is still listed as free
//   '#'  a cell listed as occupied with no block in it (its block fell away)
//   '.'  an empty cell, listed as free
// Blocks take the slots from 0 up, row 0 first, left to right within a row.
//
// Comets 20 to 39 hang live far above the window, one in each column, so no
// placement attempt ever succeeds; comets 0 to 19 are free for launch().
// The ship waits far above the board, where nothing reaches it.
class BoardTest : public GameTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    void board(std::initializer_list<const char*> rows);
    // Puts a block in the lowest free slot and returns the slot.
    int add_block(int x, int y, bool resting = true, bool registered = false);
    // Moves the cell {x, y} from its row's free list to its occupied list.
    void list_occupied(int x, int y);
    // fly() by column: comet `slot` in column `column` at `y`. Only slots 0
    // to 19, so that the parked comets keep the columns shut.
    void launch(int slot, int column, int y);
    // Runs whole ticks, checking the board after each one.
    void tick(int n = 1);

    // The lowest active slot lying exactly at {x, y}, or -1.
    int block_at(int x, int y) const;
    int active_blocks() const;
    // Rows `top` down to 0 as a picture: 'X' a listed cell with one block,
    // '2' a listed cell with two, 'o' a block in a cell listed as free, '#' a
    // listed empty cell, '.' an empty free cell. Blocks between rows do not show.
    std::string picture(int top) const;
    static std::string drawn(std::initializer_list<const char*> rows);

    std::optional<TraceCapture> trace;
};

constexpr int parked_comet_y = -1'000'000'000;
