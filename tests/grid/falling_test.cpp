// Blocks falling after a clear, row by row, and where they come to rest.
// Ticks are counted from the tick in which the row is cleared (tick 0).

#include "grid/board.hpp"

namespace {

using Falling = BoardTest;

// Column 0 holds two more blocks over a bottom row that the comet of column
// 19 completes in tick 0.
TEST_F(Falling, TwoBlocksOverAClearedRowFallOneTickApartAndStackAgain) {
    board({"X...................", // row 2: (20, 500)
           "X...................", // row 1: (20, 540)
           "XXXXXXXXXXXXXXXXXXX."});
    const int lower = block_at(20, 540);
    const int upper = block_at(20, 500);
    launch(0, 19, 575);

    tick(); // tick 0: the row clears and the row-1 block starts at once
    EXPECT_EQ(game.block[lower].y, 545);
    EXPECT_FALSE(game.block[lower].resting);
    EXPECT_EQ(game.block[upper].y, 500);
    EXPECT_TRUE(game.block[upper].resting);

    tick(); // tick 1: the row-2 block follows
    EXPECT_EQ(game.block[upper].y, 505);
    EXPECT_FALSE(game.block[upper].resting);

    tick(5); // tick 6
    EXPECT_EQ(game.block[lower].y, 575);
    EXPECT_FALSE(game.block[lower].resting);

    tick(); // tick 7: the first block lands on the bottom row
    EXPECT_EQ(game.block[lower].y, 580);
    EXPECT_TRUE(game.block[lower].resting);
    EXPECT_FALSE(game.block[lower].registered);
    EXPECT_TRUE(game.liniab[0].empty());
    EXPECT_EQ(game.block[upper].y, 535);

    tick(); // tick 8: the second settles on it; the first registers in row 0
    EXPECT_EQ(game.block[upper].y, 540);
    EXPECT_TRUE(game.block[upper].resting);
    EXPECT_FALSE(game.block[upper].registered);
    EXPECT_EQ(points_of(game.liniab[0]), (std::vector<Point>{{20, 580}}));
    EXPECT_FALSE(game.block[lower].registered); // a block settling on it unregisters it

    // (20, 540) is still listed and now matches the block lying there, which
    // stays unregistered; (20, 500) is listed although nothing is there.
    tick(20);
    EXPECT_FALSE(game.block[upper].registered);
    EXPECT_EQ(game.block[upper].y, 540);
    EXPECT_EQ(picture(2), drawn({"#...................", //
                                 "X...................", //
                                 "X..................."}));
}

// One more block at (220, 460), with nothing beneath it down to the cleared
// row: it falls the whole way, and the row-0 landing it makes unsettles row 0
// again, so the block resting at (20, 540) falls through the one below it.
TEST_F(Falling, LateLandingUnsettlesTheBottomRowAndABlockFallsThroughAnother) {
    board({".....X..............", // row 3: (220, 460)
           "X...................", // row 2: (20, 500)
           "X...................", // row 1: (20, 540)
           "XXXXXXXXXXXXXXXXXXX."});

    const int lower = block_at(20, 540);
    const int upper = block_at(20, 500);
    const int lone = block_at(220, 460);
    launch(0, 19, 575);

    tick(2); // ticks 0 and 1
    EXPECT_EQ(game.block[lone].y, 460);
    EXPECT_TRUE(game.block[lone].resting);
    tick(); // tick 2: row 2 was unsettled by the column-0 block in tick 1
    EXPECT_EQ(game.block[lone].y, 465);
    EXPECT_FALSE(game.block[lone].resting);

    tick(22); // tick 24
    EXPECT_EQ(game.block[lone].y, 575);
    tick(); // tick 25
    EXPECT_EQ(game.block[lone].y, 580);
    EXPECT_TRUE(game.block[lone].resting);
    EXPECT_FALSE(game.opad[0].solid);
    EXPECT_EQ(game.block[upper].y, 540);
    EXPECT_TRUE(game.block[upper].resting);

    tick(); // tick 26: the block at (20, 540) starts again
    EXPECT_EQ(game.block[upper].y, 545);
    EXPECT_FALSE(game.block[upper].resting);
    EXPECT_TRUE(game.block[lone].registered);

    tick(6); // tick 32: still falling, through the block at (20, 580)
    EXPECT_EQ(game.block[upper].y, 575);
    EXPECT_FALSE(game.block[upper].resting);
    tick(); // tick 33
    EXPECT_EQ(game.block[upper].y, 580);
    EXPECT_TRUE(game.block[upper].resting);
    EXPECT_EQ(game.block[lower].y, 580);

    tick(10);
    EXPECT_EQ(picture(3), drawn({".....#..............", //
                                 "#...................", //
                                 "#...................", //
                                 "2....X.............."}));
}

// Rows start to fall one tick after the row below them started, and each
// block is caught one cell above the block that landed before it.
TEST_F(Falling, ColumnOverAClearedRowCollapsesOneRowPerTick) {
    board({"X...................", // row 4
           "X...................", "X...................",
           "X...................", // row 1
           "XXXXXXXXXXXXXXXXXXX."});
    const int slots[4] = {block_at(20, 540), block_at(20, 500), block_at(20, 460),
                          block_at(20, 420)};
    int started[4] = {-1, -1, -1, -1};
    int rested[4] = {-1, -1, -1, -1};
    launch(0, 19, 575);
    for (int t = 0; t < 20; ++t) {
        tick();
        for (int k = 0; k < 4; ++k) {
            const Block& b = game.block[slots[k]];
            if (started[k] < 0 && !b.resting) {
                started[k] = t;
            }
            if (started[k] >= 0 && rested[k] < 0 && b.resting) {
                rested[k] = t;
            }
        }
    }
    EXPECT_EQ(std::vector<int>(started, started + 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(std::vector<int>(rested, rested + 4), (std::vector<int>{7, 8, 9, 10}));
    EXPECT_EQ(picture(4), drawn({"#...................", //
                                 "X...................", //
                                 "X...................", //
                                 "X...................", //
                                 "X..................."}));
}

TEST_F(Falling, NothingFallsBeforeTheFirstClear) {
    board({".....X..............", // row 3, over three empty cells
           "....................", //
           "..........X.........", //
           "X.........X........."});
    const std::string before = picture(3);
    tick(200);
    EXPECT_EQ(picture(3), before);
    for (const Block& b : game.block) {
        EXPECT_TRUE(!b.active || b.resting);
    }
}

// Falling goes by rows, not columns: a block falling in column 10 unsettles
// row 1, so the whole of row 2 comes down, column 0 too, although nothing
// lay beneath it. Its late landing unsettles row 0 once more, and the block
// resting at (420, 540) falls again, into the cell below it.
TEST_F(Falling, OneFallingBlockBringsDownTheWholeRowAbove) {
    board({"X.........X.........", // row 2
           "..........X.........", // row 1
           "XXXXXXXXXXXXXXXXXXX."});
    launch(0, 19, 575);
    tick(60);
    EXPECT_EQ(picture(2), drawn({"#.........#.........", //
                                 "..........#.........", //
                                 "X.........2........."}));
}

TEST_F(Falling, BlocksAboveARowNothingFallsFromStayHanging) {
    board({"X.........X.........", // row 2
           "....................", // row 1
           "XXXXXXXXXXXXXXXXXXX."});
    launch(0, 19, 575);
    tick(60);
    EXPECT_EQ(picture(2), drawn({"X.........X.........", //
                                 "....................", //
                                 "...................."}));
    EXPECT_TRUE(game.opad[1].solid);
    for (const Block& b : game.block) {
        EXPECT_TRUE(!b.active || b.resting);
    }
}

// drop_blocks alone: one resting block at x 100, every row solid except the
// ones named.
struct StartCase : NamedCase<StartCase> {
    int y;
    std::vector<int> not_solid;
    bool falls;
};

class StartFalling : public BoardTest, public testing::WithParamInterface<StartCase> {};

TEST_P(StartFalling, OnlyBlocksOnARowCentreAboveAnUnsettledRowStart) {
    const StartCase& c = GetParam();
    const int b = add_block(100, c.y);
    for (const int r : c.not_solid) {
        game.opad[r].solid = false;
    }
    drop_blocks(game.block, block_count, game.opad, game.liniab, game.tab);
    EXPECT_EQ(game.block[b].resting, !c.falls);
    EXPECT_EQ(game.block[b].y, c.falls ? c.y + 5 : c.y);
}

std::vector<int> every_row() {
    std::vector<int> rows;
    for (int r = 0; r < grid_rows; ++r) {
        rows.push_back(r);
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Falling, StartFalling,
    testing::Values(StartCase{"row_1_over_row_0", 540, {0}, true},
                    StartCase{"row_1_over_a_solid_row_0", 540, {1, 2}, false},
                    StartCase{"row_2_over_row_1", 500, {1}, true},
                    StartCase{"top_row_over_row_13", 20, {13}, true},
                    StartCase{"bottom_row_never", 580, every_row(), false},
                    StartCase{"between_rows_never", 520, every_row(), false},
                    StartCase{"just_below_a_centre_never", 545, every_row(), false},
                    StartCase{"just_above_a_centre_never", 535, every_row(), false}),
    case_name);

// drop_blocks alone, on three blocks of one column: one resting at 580 and
// two falling into the two cells above it. Settling visits the resting slots
// in order: a block caught there counts as resting when the visit reaches its
// own slot, and catches the next one; a slot already passed is not visited
// again, and the block above is left falling.
struct CatchCase : NamedCase<CatchCase> {
    const char* slots; // 'B' resting at 580, 'm' falling from 535, 'h' falling from 495
    bool high_caught;
};

class Catching : public BoardTest, public testing::WithParamInterface<CatchCase> {};

TEST_P(Catching, CaughtBlockCatchesTheNextOnlyLaterInThePass) {
    const CatchCase& c = GetParam();
    int base = -1;
    int middle = -1;
    int high = -1;
    for (const char* s = c.slots; *s; ++s) {
        switch (*s) {
        case 'B':
            base = add_block(100, 580, true, true);
            list_occupied(100, 580);
            break;
        case 'm':
            middle = add_block(100, 535, false, true);
            break;
        default:
            high = add_block(100, 495, false);
            break;
        }
    }
    drop_blocks(game.block, block_count, game.opad, game.liniab, game.tab);

    EXPECT_TRUE(game.block[middle].resting);
    EXPECT_EQ(game.block[middle].y, 540);
    EXPECT_EQ(game.block[high].y, 500);
    EXPECT_EQ(game.block[high].resting, c.high_caught);
    EXPECT_FALSE(game.block[base].registered);
    EXPECT_FALSE(game.block[middle].registered);
}

INSTANTIATE_TEST_SUITE_P(Falling, Catching,
                         testing::Values(CatchCase{"base_first", "Bmh", true},
                                         CatchCase{"base_last", "mhB", false},
                                         CatchCase{"high_first", "hBm", true},
                                         CatchCase{"high_then_middle", "hmB", false}),
                         case_name);

// drop_blocks alone, on blocks set up slot by slot (every row solid, so
// nothing starts to fall): where falling blocks settle on resting ones, and
// which resting block each one settles on. A falling block moves 5 px before
// settling is tested, so one at y 535 is caught by a block at y 580.
struct Slot {
    int x;
    int y;
    bool resting;
    bool registered;

    friend bool operator==(const Slot&, const Slot&) = default;
};

void PrintTo(const Slot& s, std::ostream* os) {
    *os << (s.resting ? "resting" : "falling") << " at (" << s.x << ", " << s.y << ")"
        << (s.registered ? " registered" : "");
}

constexpr Slot resting(int x, int y, bool registered) {
    return {x, y, true, registered};
}

constexpr Slot falling(int x, int y, bool registered) {
    return {x, y, false, registered};
}

struct SettleCase : NamedCase<SettleCase> {
    std::vector<Slot> before; // slots 0, 1, 2, ...
    std::vector<Slot> after;
};

class Settling : public BoardTest, public testing::WithParamInterface<SettleCase> {};

TEST_P(Settling, FallingBlocksRestExactlyOneCellAboveTheFirstRestingBlockVisited) {
    const SettleCase& c = GetParam();
    for (const Slot& s : c.before) {
        add_block(s.x, s.y, s.resting, s.registered);
    }
    drop_blocks(game.block, block_count, game.opad, game.liniab, game.tab);
    std::vector<Slot> after;
    for (std::size_t i = 0; i < c.before.size(); ++i) {
        const Block& b = game.block[i];
        after.push_back({b.x, b.y, b.resting, b.registered});
    }
    EXPECT_EQ(after, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Falling, Settling,
    testing::Values(
        // Both settle on the block beneath, in slots before and after it.
        SettleCase{"two_falling_blocks_in_one_cell",
                   {falling(100, 535, true), resting(100, 580, true), falling(100, 535, false)},
                   {resting(100, 540, false), resting(100, 580, false), resting(100, 540, false)}},
        // The first of the two catches it and loses its registration; the
        // second finds nothing left falling.
        SettleCase{"two_resting_blocks_in_one_cell",
                   {resting(100, 580, true), resting(100, 580, true), falling(100, 535, true)},
                   {resting(100, 580, false), resting(100, 580, true), resting(100, 540, false)}},
        // Slot 1 settles on slot 0 and, visited next, catches slot 2; the
        // block of slot 3 lying in the same cell as slot 1 comes too late.
        SettleCase{"settled_block_catches_before_a_later_slot_in_its_cell",
                   {resting(100, 580, true), falling(100, 535, false), falling(100, 495, false),
                    resting(100, 540, true)},
                   {resting(100, 580, false), resting(100, 540, false), resting(100, 500, false),
                    resting(100, 540, true)}},
        // The other way round: slot 0 lies in the cell slot 2 settles into,
        // and catches slot 3 before the visit reaches slot 2.
        SettleCase{"earlier_slot_catches_before_a_block_settling_into_its_cell",
                   {resting(100, 540, true), resting(100, 580, true), falling(100, 535, false),
                    falling(100, 495, true)},
                   {resting(100, 540, false), resting(100, 580, false), resting(100, 540, false),
                    resting(100, 500, false)}},
        // Slot 1 catches slot 2, which catches slot 3, which catches slot 0:
        // each catcher's slot comes after the one it settled on.
        SettleCase{"chain_reaches_a_lower_slot_from_a_later_catcher",
                   {falling(100, 455, false), resting(100, 580, true), falling(100, 535, false),
                    falling(100, 495, false)},
                   {resting(100, 460, false), resting(100, 580, false), resting(100, 540, false),
                    resting(100, 500, false)}},
        // Slot 2 settles on slot 1 and catches slot 0; slot 0's visit is
        // over by then, so the block above it, in slot 3, falls on.
        SettleCase{"chain_stops_at_a_block_settled_after_its_visit",
                   {falling(100, 495, false), resting(100, 580, true), falling(100, 535, false),
                    falling(100, 455, false)},
                   {resting(100, 500, false), resting(100, 580, false), resting(100, 540, false),
                    falling(100, 460, false)}},
        // Only y 540 itself, in the block's own column, is one cell above
        // (100, 580); y 535 is in the same 40-pixel band and falls on.
        SettleCase{"only_the_exact_place_above",
                   {resting(100, 580, true), falling(100, 530, false), falling(140, 535, false),
                    falling(100, 535, true)},
                   {resting(100, 580, false), falling(100, 535, false), falling(140, 540, false),
                    resting(100, 540, false)}},
        SettleCase{"resting_between_rows",
                   {resting(100, 560, false), falling(100, 515, true), falling(100, 520, false)},
                   {resting(100, 560, false), resting(100, 520, false), falling(100, 525, false)}},
        // The game makes no blocks here, but the rule holds for any position.
        SettleCase{"off_the_column_centres",
                   {resting(100, 580, true), resting(101, 580, false), falling(102, 535, false),
                    falling(101, 535, false), falling(100, 535, false)},
                   {resting(100, 580, false), resting(101, 580, false), falling(102, 540, false),
                    resting(101, 540, false), resting(100, 540, false)}},
        SettleCase{"off_the_board",
                   {resting(100, 20, true), falling(100, -25, false), resting(140, 650, true),
                    falling(140, 605, false)},
                   {resting(100, 20, false), resting(100, -20, false), resting(140, 650, false),
                    resting(140, 610, false)}}),
    case_name);

} // namespace
