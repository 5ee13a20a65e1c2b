// The board as start-up builds it.

#include "grid/board.hpp"

#include <climits>

namespace {

using GridTables = GameTest;

// Row r has its centre at y = 580 - 40 * r, so row 0 is the bottom row and row 14 gives 580 - 560
// = 20, the top one. Columns run from x = 20 to 780 in steps of 40, which makes 20 cells.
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
        // Solid holds here although no cell is occupied; it does not mean that the row is full.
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
        // Each flag and half extent starts with the opposite or a different value from the one
        // expected below, so a field left unset fails the test.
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
    // The initialiser fills row 0 only; the language sets the other rows to zero.
    int tab[grid_rows][2] = {{0, 580}};

    build_grid(block, block_count, linie, opad, tab, liniaf);

    for (int i = 0; i < block_count; ++i) {
        SCOPED_TRACE("slot " + std::to_string(i));
        EXPECT_FALSE(block[i].active);
        EXPECT_TRUE(block[i].resting);
        EXPECT_FALSE(block[i].registered);
        // Half extents of 18 make a block 36 wide in a 40 pitch, leaving 4 pixels between
        // neighbours.
        EXPECT_EQ(block[i].boundx, 18);
        EXPECT_EQ(block[i].boundy, 18);
    }
}

// Which column an x, and which row a y, is the centre of; anything else,
// however far off the board, is none.
TEST(GridLookups, ColumnAndRowCentresAndNothingElse) {
    // Written out by hand, so the lookup is tested without relying on build_grid.
    const int tab[grid_rows][2] = {{0, 580},  {1, 540},  {2, 500},  {3, 460}, {4, 420},
                                   {5, 380},  {6, 340},  {7, 300},  {8, 260}, {9, 220},
                                   {10, 180}, {11, 140}, {12, 100}, {13, 60}, {14, 20}};
    // Here -1 means no such centre. The same number can be both: 580 is column 14, as 20 + 14 * 40
    // = 580, and also row 0, while 780 is column 19 but lies below the bottom row.
    const struct {
        int value;
        int column; // column_at(value)
        int row;    // row_at(tab, value)
    } cases[] = {
        {20, 0, 14},   {60, 1, 13},   {580, 14, 0},      {540, 13, 1},      {780, 19, -1},
        {0, -1, -1},   {21, -1, -1},  {40, -1, -1},      {800, -1, -1},     {820, -1, -1},
        {-20, -1, -1}, {600, -1, -1}, {INT_MIN, -1, -1}, {INT_MAX, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(column_at(c.value), c.column);
        EXPECT_EQ(row_at(tab, c.value), c.row);
    }
}

} // namespace
