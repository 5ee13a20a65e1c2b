// Comets turning into blocks: on the bottom row, one cell above a block, and
// the top row that swallows comets.

#include "grid/board.hpp"

namespace {

using Landing = BoardTest;

TEST_F(Landing, FirstCometOnAnEmptyBoardBecomesARegisteredBlockInSlotZero) {
    launch(0, 3, 575);
    tick();

    EXPECT_FALSE(game.comets[0].live);
    ASSERT_EQ(active_blocks(), 1);
    const Block& b = game.block[0];
    EXPECT_TRUE(b.active);
    EXPECT_EQ(b.x, 140);
    EXPECT_EQ(b.y, 580);
    EXPECT_TRUE(b.resting);
    EXPECT_TRUE(b.registered); // registration follows in the same tick
    EXPECT_EQ(points_of(game.liniab[0]), (std::vector<Point>{{140, 580}}));
    EXPECT_EQ(game.liniaf[0].size(), 19);
}

TEST_F(Landing, CometStacksOneCellAboveABlockAndNeverReachesTheBottom) {
    board({"....X..............."});
    launch(0, 4, 500);
    tick(7); // 535
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(active_blocks(), 1);

    tick(); // 540: one cell above the block
    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, 540);
    EXPECT_EQ(picture(1), drawn({"....X...............", //
                                 "....X..............."}));
    tick(20);
    EXPECT_EQ(active_blocks(), 2);
}

TEST_F(Landing, CometReachesTheTopRowOnABlockInRow13) {
    board({"..X.................", // row 13
           "..X.................", "..X.................", "..X.................",
           "..X.................", "..X.................", "..X.................",
           "..X.................", "..X.................", "..X.................",
           "..X.................", "..X.................", "..X.................",
           "..X................."}); // row 0
    launch(0, 2, -40);
    tick(11); // 15
    EXPECT_TRUE(game.comets[0].live);
    tick(); // 20
    EXPECT_FALSE(game.comets[0].live);
    const int top = block_at(100, 20);
    ASSERT_GE(top, 0);
    EXPECT_TRUE(game.block[top].registered);
    EXPECT_EQ(game.liniab[14].find_x(100), 0);
}

// Landing needs exact positions: a comet off the multiples of 5 (after slow
// moves) passes blocks and the bottom row and falls on for good.
TEST_F(Landing, CometOffTheRowCentresNeverLands) {
    board({".......X............"}); // (300, 580)
    launch(0, 7, 498);               // 538, 543, ...: never 540
    launch(1, 2, 577);               // 582, ...: never 580
    tick(20);
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, 598);
    EXPECT_TRUE(game.comets[1].live);
    EXPECT_EQ(game.comets[1].y, 677);
    EXPECT_EQ(active_blocks(), 1);
}

// The top row swallows comets: with a block at (220, 20), a comet placed at
// -60 in its column moves to -55 in the tick of its placement, is still live
// at -25 after its seventh tick and is destroyed in its eighth, at -20.
TEST_F(Landing, BlockInTheTopRowDestroysTheCometOfItsColumnAtMinus20) {
    add_block(220, 20);
    for (int i = 1; i < comet_count; ++i) {
        // Every other comet hangs far up, none in column 5: only comet 0 is placed.
        game.comets[i].live = true;
        game.comets[i].x = i % comet_columns == 5 ? 260 : iksy[i % comet_columns];
        game.comets[i].y = parked_comet_y;
    }
    game.comets[0].live = false;
    script_random({5, 13}); // column 5, height -60

    tick();
    ASSERT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].x, 220);
    EXPECT_EQ(game.comets[0].y, -55);
    tick(6);
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, -25);

    tick();
    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, -20);
    EXPECT_EQ(active_blocks(), 1); // no block made
    EXPECT_EQ(game.ship.lives, 3);
}

// One block in column 5 at block_y (slot 0) meets one comet; land_comets alone.
struct MeetCase : NamedCase<MeetCase> {
    int block_y;
    int comet_column;
    int comet_y;
    bool comet_survives;
    int new_block_y; // 0: no new block stays
};

class Meeting : public BoardTest, public testing::WithParamInterface<MeetCase> {};

TEST_P(Meeting, CometMeetsABlock) {
    const MeetCase& c = GetParam();
    add_block(220, c.block_y);
    launch(0, c.comet_column, c.comet_y);

    land_comets(game.block, block_count, game.comets, comet_count);

    EXPECT_EQ(game.comets[0].live, c.comet_survives);
    EXPECT_EQ(game.comets[0].x, column_x(c.comet_column)); // position untouched
    EXPECT_EQ(game.comets[0].y, c.comet_y);
    EXPECT_TRUE(game.block[0].active);
    EXPECT_EQ(game.block[0].y, c.block_y);
    if (c.new_block_y == 0) {
        EXPECT_EQ(active_blocks(), 1);
    } else {
        ASSERT_EQ(active_blocks(), 2);
        const Block& made = game.block[1]; // the lowest free slot
        EXPECT_TRUE(made.active);
        EXPECT_EQ(made.x, 220);
        EXPECT_EQ(made.y, c.new_block_y);
        EXPECT_TRUE(made.resting);
        EXPECT_FALSE(made.registered);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Landing, Meeting,
    testing::Values(MeetCase{"stacks_on_the_bottom_row", 580, 5, 540, false, 540},
                    MeetCase{"five_pixels_short_of_the_cell_above", 580, 5, 535, true, 0},
                    MeetCase{"five_pixels_into_the_cell_above", 580, 5, 545, true, 0},
                    MeetCase{"next_column", 580, 6, 540, true, 0},
                    MeetCase{"stacks_on_a_block_between_rows", 510, 5, 470, false, 470},
                    MeetCase{"makes_a_top_row_block", 60, 5, 20, false, 20},
                    MeetCase{"passes_under_a_block_not_in_the_top_row", 60, 5, 100, true, 0},
                    MeetCase{"top_row_destroys_at_minus_20", 20, 5, -20, false, 0},
                    MeetCase{"top_row_spares_minus_25", 20, 5, -25, true, 0},
                    MeetCase{"top_row_destroys_anywhere_below_in_its_column", 20, 5, 300, false, 0},
                    MeetCase{"top_row_spares_the_next_column", 20, 6, -20, true, 0},
                    MeetCase{"no_stacking_at_y_0", 40, 5, 0, true, 0},
                    MeetCase{"block_made_at_y_5_vanishes_at_once", 45, 5, 5, false, 0},
                    MeetCase{"block_made_at_y_6_stays", 46, 5, 6, false, 6}),
    case_name);

// Two comets hang one above the other over a block; the lower one stacks, and
// the upper one stacks on the new block in the same pass only when the new
// block's slot comes after the slot of the block below it.
struct ChainCase : NamedCase<ChainCase> {
    const char* slots; // 'B' the block at (100, 580), 'x' a block elsewhere, '.' free
    int first_slot;
    int second_slot; // -1: the upper comet is still live
};

class StackingChain : public BoardTest, public testing::WithParamInterface<ChainCase> {};

TEST_P(StackingChain, NewBlockIsVisitedLaterInThePassOnlyAfterItsBase) {
    const ChainCase& c = GetParam();
    const std::string slots = c.slots;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        add_block(slots[i] == 'B' ? 100 : 700, 580);
    }
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i] == '.') {
            game.block[i].active = false;
        }
    }
    launch(0, 2, 540);
    launch(1, 2, 500);

    land_comets(game.block, block_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(block_at(100, 540), c.first_slot);
    if (c.second_slot < 0) {
        EXPECT_TRUE(game.comets[1].live);
        EXPECT_EQ(block_at(100, 500), -1);
    } else {
        EXPECT_FALSE(game.comets[1].live);
        EXPECT_EQ(block_at(100, 500), c.second_slot);
    }
}

INSTANTIATE_TEST_SUITE_P(Landing, StackingChain,
                         testing::Values(ChainCase{"base_in_slot_0", "B", 1, 2},
                                         ChainCase{"gap_after_the_base", "B.x", 1, 3},
                                         ChainCase{"gap_before_the_base", ".B", 0, -1},
                                         ChainCase{"gap_between", "x.B", 1, -1}),
                         case_name);

TEST_F(Landing, CometsOnTheBottomRowFillFreeSlotsLowestCometFirst) {
    add_block(700, 580); // slot 0 taken
    launch(3, 1, 580);
    launch(1, 8, 580);

    land_comets(game.block, block_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[1].live);
    EXPECT_FALSE(game.comets[3].live);
    EXPECT_EQ(block_at(column_x(8), 580), 1);
    EXPECT_EQ(block_at(column_x(1), 580), 2);
}

TEST_F(Landing, WithAllSlotsTakenABottomCometFliesOnAndAStackingCometIsLost) {
    add_block(100, 580);
    while (active_blocks() < block_count) {
        add_block(700, 580);
    }
    launch(0, 2, 540); // one cell above the block at (100, 580)
    launch(1, 7, 580); // on the bottom row

    land_comets(game.block, block_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(block_at(100, 540), -1);
    EXPECT_TRUE(game.comets[1].live);
    EXPECT_EQ(game.comets[1].y, 580);
    EXPECT_EQ(block_at(300, 580), -1);
    EXPECT_EQ(active_blocks(), block_count);

    move_comets(game.comets, comet_count);
    EXPECT_EQ(game.comets[1].y, 585); // it passed the bottom row for good
}

// A comet exactly one cell above a falling block stacks on it and rests
// between rows: it is never registered and never falls, while the block below
// settles on the bottom row.
TEST_F(Landing, CometStackedOnAFallingBlockHangsBetweenRowsForGood) {
    const int falling = add_block(100, 505, false);
    launch(0, 2, 460); // 465 after this tick's move, 40 above the block

    tick();
    const int hanging = block_at(100, 465);
    ASSERT_GE(hanging, 0);
    EXPECT_TRUE(game.block[hanging].resting);
    EXPECT_EQ(game.block[falling].y, 510);

    tick(14); // the falling block reaches 580
    EXPECT_EQ(game.block[falling].y, 580);
    EXPECT_TRUE(game.block[falling].resting);
    tick(40);
    EXPECT_TRUE(game.block[falling].registered);
    EXPECT_EQ(game.block[hanging].y, 465);
    EXPECT_TRUE(game.block[hanging].resting);
    EXPECT_FALSE(game.block[hanging].registered);
    // On its way down the block registered where it crossed row 1.
    EXPECT_EQ(picture(3), drawn({"....................", //
                                 "....................", //
                                 "..#.................", //
                                 "..X................."}));
}

// A cell whose block fell away stays listed as occupied; a comet stacking
// into it becomes a block all the same, which never registers.
TEST_F(Landing, CometStacksIntoAnEmptyCellListedAsOccupied) {
    board({"..#.................", //
           "..X................."});
    launch(0, 2, 535);
    tick();
    EXPECT_FALSE(game.comets[0].live);
    const int made = block_at(100, 540);
    ASSERT_GE(made, 0);
    tick(30);
    EXPECT_FALSE(game.block[made].registered);
    EXPECT_EQ(picture(1), drawn({"..X.................", //
                                 "..X................."}));
}

} // namespace
