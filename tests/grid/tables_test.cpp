// The board as start-up builds it.

#include "grid/board.hpp"

namespace {

using GridTables = GameTest;

TEST_F(GridTables, RowsListTheirCellsLeftToRightAndStartAllFree) {
    for (int r = 0; r < grid_rows; ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        std::vector<Point> cells;
        for (int x = 20; x <= 780; x += 40) {
            cells.push_back({x, 580 - 40 * r});
        }
        EXPECT_EQ(points_of(game.linie[r]), cells);
        EXPECT_EQ(points_of(game.liniaf[r]), cells);
        EXPECT_TRUE(game.liniab[r].empty());
        EXPECT_EQ(points_of(game.opad[r].points), cells);
        EXPECT_TRUE(game.opad[r].solid);
        EXPECT_EQ(game.tab[r][0], r);
        EXPECT_EQ(game.tab[r][1], 580 - 40 * r);
    }
    // The two ends of the board, spelled out.
    EXPECT_EQ(game.linie[0][0], (Point{20, 580}));
    EXPECT_EQ(game.linie[0][19], (Point{780, 580}));
    EXPECT_EQ(game.linie[14][0], (Point{20, 20}));
    EXPECT_EQ(game.linie[14][19], (Point{780, 20}));
    EXPECT_EQ(game.tab[14][1], 20);
}

TEST(GridSlots, EverySlotStartsFreeRestingUnregisteredWithHalfExtents18) {
    // Slots full of leftovers: build_grid must set every field it owns.
    static Block block[block_count];
    for (Block& b : block) {
        b = Block{.x = 7,
                  .y = 9,
                  .active = true,
                  .resting = false,
                  .registered = true,
                  .boundx = 0,
                  .boundy = -3};
    }
    static PointList linie[grid_rows];
    static PointList liniaf[grid_rows];
    static OpadRow opad[grid_rows];
    int tab[grid_rows][2] = {{0, 580}};

    build_grid(block, block_count, linie, opad, tab, liniaf);

    for (int i = 0; i < block_count; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_FALSE(block[i].active);
        EXPECT_TRUE(block[i].resting);
        EXPECT_FALSE(block[i].registered);
        EXPECT_EQ(block[i].boundx, 18);
        EXPECT_EQ(block[i].boundy, 18);
    }
}

} // namespace
