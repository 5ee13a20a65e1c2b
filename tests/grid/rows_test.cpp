// Blocks entering their cells in the row lists, and full rows clearing.

#include "grid/board.hpp"

namespace {

using Rows = BoardTest;

TEST_F(Rows, LastCometCompletesTheBottomRowWhichClearsInTheSameTick) {
    board({"XXXXXXXXXXXXXXXXXXX."});
    tick(); // 19 listed cells are not a full row
    EXPECT_EQ(active_blocks(), 19);
    EXPECT_TRUE(game.opad[0].solid);

    launch(0, 19, 575);
    tick();

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(active_blocks(), 0);
    EXPECT_TRUE(game.liniab[0].empty());
    EXPECT_EQ(points_of(game.liniaf[0]), points_of(game.linie[0])); // ascending x
    EXPECT_FALSE(game.opad[0].solid);
    for (const Block& b : game.block) {
        EXPECT_FALSE(b.registered);
    }

    // The row stays unsettled while nothing registers in it...
    tick(3);
    EXPECT_FALSE(game.opad[0].solid);
    // ...until a block registers there and the drop step of that tick runs.
    launch(0, 7, 575);
    tick();
    EXPECT_EQ(picture(0), drawn({".......X............"}));
    EXPECT_TRUE(game.opad[0].solid);
}

TEST_F(Rows, TwoRowsCompletedInOneTickAreBothCleared) {
    board({"X...................",   // row 2
           ".XXXXXXXXXXXXXXXXXXX",   // row 1
           "XXXXXXXXXXXXXXXXXXX."}); // row 0
    launch(0, 19, 575);              // lands on the bottom row
    launch(1, 0, 535);               // stacks on the block at (20, 580)
    tick();

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_FALSE(game.comets[1].live);
    EXPECT_FALSE(game.opad[0].solid);
    EXPECT_FALSE(game.opad[1].solid);
    EXPECT_EQ(points_of(game.liniaf[1]), points_of(game.linie[1]));
    // Row 2 keeps its listing; its block started to fall over the cleared row.
    EXPECT_EQ(picture(2), drawn({"#...................", //
                                 "....................", //
                                 "...................."}));
    const int dropping = block_at(20, 505);
    ASSERT_GE(dropping, 0);
    EXPECT_FALSE(game.block[dropping].resting);
}

TEST_F(Rows, LowerSlotTakesASharedCellAndTheOtherBlockGoesWithTheRow) {
    board({".XXXXXXXXXXXXXXXXXX."}); // slots 0 to 17
    const int first = add_block(20, 580);
    const int second = add_block(20, 580);
    tick();
    EXPECT_TRUE(game.block[first].registered);
    EXPECT_FALSE(game.block[second].registered);
    EXPECT_EQ(game.liniab[0].size(), 19);
    tick(10); // tried again every tick, with no effect
    EXPECT_FALSE(game.block[second].registered);
    EXPECT_EQ(picture(0), drawn({"2XXXXXXXXXXXXXXXXXX."}));

    launch(0, 19, 575);
    tick();
    EXPECT_EQ(active_blocks(), 0);
    EXPECT_FALSE(game.block[second].active);
}

// A falling block registers in the first free-listed cell whose centre it
// meets, keeps its flag while it falls on, and leaves that cell listed.
TEST_F(Rows, FallingBlockRegistersOnARowCentreAndLeavesTheCellListed) {
    const int b = add_block(100, 495, false);
    tick();
    EXPECT_EQ(game.block[b].y, 500);
    EXPECT_FALSE(game.block[b].registered); // registration ran before the fall
    tick();
    EXPECT_TRUE(game.block[b].registered);
    EXPECT_EQ(game.block[b].y, 505);
    EXPECT_EQ(points_of(game.liniab[2]), (std::vector<Point>{{100, 500}}));

    tick(15); // through row 1, where it is already registered
    EXPECT_EQ(game.block[b].y, 580);
    EXPECT_TRUE(game.block[b].resting);
    EXPECT_FALSE(game.block[b].registered);
    EXPECT_TRUE(game.liniab[1].empty());
    tick();
    EXPECT_TRUE(game.block[b].registered);
    EXPECT_EQ(picture(2), drawn({"..#.................", //
                                 "....................", //
                                 "..X................."}));
}

// A clear takes exactly the blocks lying on the row's centres, whatever their
// state; blocks between rows, and rows not full, stay.
TEST_F(Rows, ClearTakesOnlyBlocksLyingOnTheRow) {
    board({"..X.................",   // row 2
           "####################",   // row 1: listed full, every cell empty
           "XXXXXXXXXXXXXXXXXXX."}); // row 0
    const int on_row = add_block(100, 540, false, true);
    const int below_row = add_block(140, 545, false);
    const int hanging = add_block(180, 530);
    const int row2 = block_at(100, 500);

    clear_full_rows(game.block, block_count, game.linie, game.liniab, game.liniaf, game.opad);

    EXPECT_FALSE(game.block[on_row].active);
    EXPECT_FALSE(game.block[on_row].registered);
    EXPECT_FALSE(game.block[on_row].resting); // a clear leaves the flag alone
    EXPECT_TRUE(game.block[below_row].active);
    EXPECT_TRUE(game.block[hanging].active);
    EXPECT_TRUE(game.block[row2].active);
    EXPECT_TRUE(game.liniab[1].empty());
    EXPECT_FALSE(game.opad[1].solid);
    EXPECT_TRUE(game.opad[0].solid);
    EXPECT_TRUE(game.opad[2].solid);
    EXPECT_EQ(picture(2), drawn({"..X.................", //
                                 "....................", //
                                 "XXXXXXXXXXXXXXXXXXX."}));
    EXPECT_TRUE(board_consistent(game));
}

// A block between rows is never registered, and no clear frees it.
TEST_F(Rows, BlockBetweenRowsNeverRegistersNorClears) {
    board({"XXXXXXXXXXXXXXXXXXX."});
    const int hanging = add_block(300, 555);
    tick(5);
    EXPECT_FALSE(game.block[hanging].registered);
    launch(0, 19, 575);
    tick();
    EXPECT_EQ(active_blocks(), 1);
    EXPECT_TRUE(game.block[hanging].active);
    EXPECT_EQ(game.block[hanging].y, 555);
    EXPECT_TRUE(game.block[hanging].resting);
    EXPECT_FALSE(game.block[hanging].registered);
    for (int r = 0; r < grid_rows; ++r) {
        EXPECT_TRUE(game.liniab[r].empty());
    }
}

} // namespace
