// Blocks touching the ship: each costs a life and vanishes, its cell listed
// as free again.

#include "grid/board.hpp"

#include <algorithm>

namespace {

using BlockHits = BoardTest;

TEST_F(BlockHits, EveryTouchingBlockCostsALifeAndFreesItsCellInSlotOrder) {
    // Slots out of step with the columns: the free list grows in slot order.
    const int b340 = add_block(340, 580, true, true);
    const int b260 = add_block(260, 580, true, true);
    const int b380 = add_block(380, 580, true, true);
    const int b300 = add_block(300, 580, true, true);
    for (const int x : {260, 300, 340, 380}) {
        list_occupied(x, 580);
    }
    game.ship.x = 300;
    game.ship.y = 560;

    tick();

    EXPECT_EQ(game.ship.lives, 0);
    EXPECT_FALSE(game.block[b340].active);
    EXPECT_FALSE(game.block[b260].active);
    EXPECT_FALSE(game.block[b300].active);
    EXPECT_FALSE(game.block[b340].registered);
    EXPECT_TRUE(game.block[b380].active);
    EXPECT_TRUE(game.block[b380].registered);
    EXPECT_EQ(points_of(game.liniab[0]), (std::vector<Point>{{380, 580}}));
    const std::vector<Point> open = points_of(game.liniaf[0]);
    ASSERT_EQ(open.size(), 19u);
    EXPECT_EQ(std::vector<Point>(open.end() - 3, open.end()),
              (std::vector<Point>{{340, 580}, {260, 580}, {300, 580}}));
    // No post-hit period and no comet trace line.
    EXPECT_FALSE(ship_hit);
    EXPECT_EQ(trace->text().find("col"), std::string::npos);

    tick(); // the ship stays where it is: nothing more to hit
    EXPECT_EQ(game.ship.lives, 0);
    EXPECT_TRUE(game.block[b380].active);
}

// A block at (300, 580) against the ship at (ship_x, ship_y): it is hit when
// its centre is less than 63 px from the ship's horizontally and less than 48
// px vertically.
struct Reach {
    int ship_x;
    int ship_y;
    bool hit;
};

void PrintTo(const Reach& r, std::ostream* os) {
    *os << "ship at " << r.ship_x << ":" << r.ship_y << (r.hit ? " is hit" : " is missed");
}

class HitBox : public BoardTest, public testing::WithParamInterface<Reach> {};

TEST_P(HitBox, BlockHitsInsideTheShipsReachOnly) {
    const Reach& c = GetParam();
    const int b = add_block(300, 580, true, true);
    list_occupied(300, 580);
    game.ship.x = c.ship_x;
    game.ship.y = c.ship_y;

    collide_blocks_ship(game.block, block_count, game.liniab, game.liniaf, game.tab, game.ship);

    EXPECT_EQ(game.block[b].active, !c.hit);
    EXPECT_EQ(game.ship.lives, c.hit ? 2 : 3);
    EXPECT_EQ(game.liniab[0].empty(), c.hit);
}

INSTANTIATE_TEST_SUITE_P(BlockHits, HitBox,
                         testing::Values(Reach{363, 580, false}, Reach{362, 580, true},
                                         Reach{237, 580, false}, Reach{238, 580, true},
                                         Reach{300, 532, false}, Reach{300, 533, true},
                                         Reach{300, 628, false}, Reach{300, 627, true},
                                         Reach{362, 533, true}, Reach{363, 533, false},
                                         Reach{362, 532, false}));

TEST_F(BlockHits, CometHitEarlierInTheTickSparesTheBlocks) {
    board({"......X............."}); // (260, 580)
    game.ship.x = 280;
    game.ship.y = 560;
    launch(0, 7, 555); // meets the ship at (300, 560) after this tick's move

    tick();

    EXPECT_TRUE(ship_hit);
    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(game.ship.lives, 2); // the comet's life only
    EXPECT_EQ(picture(0), drawn({"......X............."}));
}

TEST_F(BlockHits, NothingIsTestedDuringThePostHitPeriod) {
    board({"......X............."});
    game.ship.x = 260;
    game.ship.y = 580;
    ship_hit = true;
    tick(5);
    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_EQ(picture(0), drawn({"......X............."}));

    ship_hit = false; // the period is over
    tick();
    EXPECT_EQ(game.ship.lives, 2);
    EXPECT_EQ(picture(0), drawn({"...................."}));
}

TEST_F(BlockHits, TwoBlocksInOneCellAreBothHitAndTheCellFreedOnce) {
    board({"X.X................."});
    add_block(20, 580); // a second block in the first cell
    game.ship.x = 20;
    game.ship.y = 580;

    tick();

    EXPECT_EQ(game.ship.lives, 1);
    EXPECT_EQ(picture(0), drawn({"..X................."}));
    EXPECT_EQ(std::count(game.liniaf[0].begin(), game.liniaf[0].end(), Point{20, 580}), 1);
}

// A hit moves a point back only for a block lying on its row's centre in a
// cell listed as occupied; the block is freed and costs a life in every case.
struct ListingCase : NamedCase<ListingCase> {
    int y;
    bool resting;
    bool registered;
    bool listed; // its cell {300, y} listed as occupied beforehand
    bool point_moves;
};

class HitListing : public BoardTest, public testing::WithParamInterface<ListingCase> {};

TEST_P(HitListing, OnlyAListedCellUnderTheBlockIsFreed) {
    const ListingCase& c = GetParam();
    const int b = add_block(300, c.y, c.resting, c.registered);
    if (c.listed) {
        list_occupied(300, c.y);
    }
    // The cell above, listed, is not the block's even though it fell from there.
    list_occupied(300, 500);
    game.ship.x = 300;
    game.ship.y = c.y;
    const int r = row_at(game.tab, c.y);
    const std::vector<Point> taken = r >= 0 ? points_of(game.liniab[r]) : std::vector<Point>{};
    const std::vector<Point> open = r >= 0 ? points_of(game.liniaf[r]) : std::vector<Point>{};

    collide_blocks_ship(game.block, block_count, game.liniab, game.liniaf, game.tab, game.ship);

    EXPECT_FALSE(game.block[b].active);
    EXPECT_FALSE(game.block[b].registered);
    EXPECT_EQ(game.ship.lives, 2);
    EXPECT_EQ(points_of(game.liniab[2]), (std::vector<Point>{{300, 500}}));
    if (r >= 0) {
        if (c.point_moves) {
            EXPECT_EQ(game.liniab[r].find_x(300), -1);
            std::vector<Point> expected = open;
            expected.push_back({300, c.y});
            EXPECT_EQ(points_of(game.liniaf[r]), expected);
        } else {
            EXPECT_EQ(points_of(game.liniab[r]), taken);
            EXPECT_EQ(points_of(game.liniaf[r]), open);
        }
    }
    EXPECT_TRUE(board_consistent(game));
}

INSTANTIATE_TEST_SUITE_P(
    BlockHits, HitListing,
    testing::Values(ListingCase{"registered_resting", 580, true, true, true, true},
                    ListingCase{"unregistered_in_a_listed_cell", 580, true, false, true, true},
                    ListingCase{"in_a_cell_listed_as_free", 580, true, false, false, false},
                    ListingCase{"falling_on_a_row_centre", 540, false, false, true, true},
                    ListingCase{"falling_between_rows", 525, false, true, false, false},
                    ListingCase{"resting_between_rows", 565, true, false, false, false}),
    case_name);

} // namespace
