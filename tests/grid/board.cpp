/*
 * Builds board positions for the grid tests from text pictures, steps the game over them and
 * renders the result back to text for comparison. Block slots and the row lists are separate
 * state: placing a block leaves the lists alone, so a registered block needs its cell listed as
 * well. Each step ends with a consistency check, so a broken list shows up at the tick that broke
 * it.
 */
#include "grid/board.hpp"

#include "checks.hpp"

#include <algorithm>
#include <cstring>

std::vector<Point> points_of(const PointList& list) {
    return std::vector<Point>(list.begin(), list.end());
}

testing::AssertionResult board_consistent(const GameState& game) {
    char why[256];
    if (check_board(game, why, sizeof why)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << why;
}

namespace {
// Every placement attempt fails on the column rule anyway; a fixed value
// keeps the C library's generator out of the picture.
int always_zero() {
    return 0;
}
} // namespace

void BoardTest::SetUp() {
    GameTest::SetUp();
    trace.emplace();
    comet_random = always_zero;
    game.ship.x = 400;
    game.ship.y = -100'000;
    // Comet 20 takes iksy[0] and comet 39 takes iksy[19], which leaves the lower slots for
    // launch().
    for (int i = comet_columns; i < comet_count; ++i) {
        game.comets[i].live = true;
        game.comets[i].x = iksy[i - comet_columns];
        game.comets[i].y = parked_comet_y;
    }
}

void BoardTest::TearDown() {
    trace.reset();
    GameTest::TearDown();
}

void BoardTest::board(std::initializer_list<const char*> rows) {
    const int top = static_cast<int>(rows.size()) - 1;
    ASSERT_LT(top, grid_rows);
    std::vector<const char*> lines(rows);
    for (int r = 0; r <= top; ++r) {
        // The picture is written top row first while rows count from the bottom: with three lines,
        // r = 0 reads lines[2] and r = 2 reads lines[0].
        const char* line = lines[static_cast<std::size_t>(top - r)];
        ASSERT_EQ(std::strlen(line), static_cast<std::size_t>(grid_columns)) << line;
        for (int c = 0; c < grid_columns; ++c) {
            const int x = column_x(c);
            const int y = row_y(r);
            switch (line[c]) {
            case 'X':
                add_block(x, y, true, true);
                list_occupied(x, y);
                break;
            case 'o':
                add_block(x, y);
                break;
            case '#':
                list_occupied(x, y);
                break;
            case '.':
                break;
            default:
                FAIL() << "unknown cell '" << line[c] << "' in " << line;
            }
        }
    }
}

int BoardTest::add_block(int x, int y, bool resting, bool registered) {
    for (int i = 0; i < block_count; ++i) {
        Block& b = game.block[i];
        if (!b.active) {
            put_block(b, x, y, resting, registered);
            return i;
        }
    }
    // ASSERT_ macros return without a value and would not compile in a function returning int, so
    // the failure is recorded and -1 goes back to the caller, who must not index with it.
    ADD_FAILURE() << "no free block slot";
    return -1;
}

void BoardTest::list_occupied(int x, int y) {
    ::list_occupied(game, x, y);
}

void BoardTest::launch(int slot, int column, int y) {
    ASSERT_GE(slot, 0);
    ASSERT_LT(slot, comet_columns) << "comets 20 to 39 hold the columns shut";
    fly(game.comets[slot], column_x(column), y);
}

void BoardTest::tick(int n) {
    for (int t = 0; t < n; ++t) {
        run_tick(game);
        // A failed assertion leaves only this function: the remaining ticks are skipped, but the
        // calling test carries on.
        ASSERT_TRUE(board_consistent(game));
    }
}

int BoardTest::block_at(int x, int y) const {
    for (int i = 0; i < block_count; ++i) {
        if (game.block[i].active && game.block[i].x == x && game.block[i].y == y) {
            return i;
        }
    }
    return -1;
}

int BoardTest::active_blocks() const {
    // Without the :: the name would find this member itself, which takes no arguments.
    return ::active_blocks(game.block, block_count);
}

std::string BoardTest::picture(int top) const {
    std::string out;
    for (int r = top; r >= 0; --r) {
        for (int c = 0; c < grid_columns; ++c) {
            const int x = column_x(c);
            const int y = row_y(r);
            const auto blocks =
                std::count_if(std::begin(game.block), std::end(game.block),
                              [&](const Block& b) { return b.active && b.x == x && b.y == y; });
            const bool listed = game.liniab[r].find_x(x) >= 0;
            char cell = '?';
            if (blocks == 0) {
                cell = listed ? '#' : '.';
            } else if (!listed) {
                // An unlisted cell shows 'o' however many blocks lie in it; only listed cells tell
                // one block from several.
                cell = 'o';
            } else {
                cell = blocks == 1 ? 'X' : '2';
            }
            out += cell;
        }
        // Newlines go between rows and not after the last, matching drawn(), so the two strings
        // compare equal.
        if (r > 0) {
            out += '\n';
        }
    }
    return out;
}

std::string BoardTest::drawn(std::initializer_list<const char*> rows) {
    std::string out;
    for (const char* row : rows) {
        if (!out.empty()) {
            out += '\n';
        }
        out += row;
    }
    return out;
}
