#pragma once

// The game's invariants, checked on a state between loop passes, and the
// comparison of two states. Each returns true when all is well; otherwise it
// writes what is wrong into `why`.

#include "shell/game.hpp"

#include <cstddef>

// Checks the whole state as it stands between passes: the loop values, the
// row tables, the comets and the blocks.
bool check_state(const GameState& game, char* why, std::size_t why_size);

// The part of check_state about the board, which holds whatever the comets
// and the ship do: every row lists each of its cells once, as occupied or
// free, the occupied ones in ascending order; the fixed tables are as
// build_grid made them; every active block stands on a column centre within
// the board, at a multiple of 5 px, and a resting block that is registered
// lies in a cell its row lists as occupied. The grid tests check their boards
// with it after every tick (tests/grid/board.hpp).
bool check_board(const GameState& game, char* why, std::size_t why_size);

// The part of check_state about what a pass without a tick can change: the
// weapon flags, the scroll, the post-hit period, the ship and the bullets.
bool check_loop_values(const GameState& game, char* why, std::size_t why_size);

// Compares everything the game logic reads or writes (not the library
// handles, not the current event). Returns true when equal; otherwise names
// the first difference in why.
bool same_game(const GameState& a, const GameState& b, char* why, std::size_t why_size);
