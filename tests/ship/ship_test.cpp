// The ship record and the end of the post-hit period.

#include "support/test_support.hpp"

#include <climits>

namespace {

class ShipTest : public GameTest {};

TEST_F(ShipTest, StartsAtTwentyThreeHundredWithThreeLives) {
    Ship ship{};
    ship.score = 99;
    ship.visible = false;
    init_ship(ship);
    EXPECT_EQ(ship.id, 0);
    EXPECT_EQ(ship.x, 20);
    EXPECT_EQ(ship.y, 300);
    EXPECT_EQ(ship.lives, 3);
    EXPECT_EQ(ship.speed, 7);
    EXPECT_EQ(ship.boundx, 45);
    EXPECT_EQ(ship.boundy, 30);
    EXPECT_EQ(ship.score, 0);
    EXPECT_TRUE(ship.visible);
}

TEST_F(ShipTest, PostHitPeriodEndsOnlyWhenTheCountIsExactlyOneHundredTwenty) {
    struct Case {
        bool hit;
        int count;
        bool hit_after;
        int count_after;
    };
    const Case cases[] = {
        {true, 120, false, 0},  // the end of the period
        {true, 119, true, 119}, // one pass short
        {true, 0, true, 0},     // the pass of the hit itself
        {true, 121, true, 121}, // equality, not "at least"
        {true, INT_MAX, true, INT_MAX},
        {false, 120, false, 120}, // no period running: the count is left alone
        {false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ship_hit " << c.hit << ", count " << c.count);
        ship_hit = c.hit;
        hit_period_count = c.count;
        update_hit_period();
        EXPECT_EQ(ship_hit, c.hit_after);
        EXPECT_EQ(hit_period_count, c.count_after);
    }
}

TEST_F(ShipTest, ShipHitBoxAgainstCometsAndBlocks) {
    // Strict overlap: with the ship's half-width 45 and an 18-pixel comet or
    // block, centres must be under 63 px apart across, and under 33 (comets,
    // half-height 15) or 48 (blocks, half-height 30) px apart up and down.
    Ship ship{};
    init_ship(ship);
    ship.x = 300;
    ship.y = 300;
    struct Case {
        int ship_half_h, dx, dy;
        bool touches;
    };
    const Case cases[] = {
        {ship_half_height_vs_comets, 62, 32, true}, {ship_half_height_vs_comets, -62, -32, true},
        {ship_half_height_vs_comets, 63, 0, false}, {ship_half_height_vs_comets, -63, 0, false},
        {ship_half_height_vs_comets, 0, 33, false}, {ship_half_height_vs_comets, 0, -33, false},
        {ship_half_height_vs_blocks, 0, 47, true},  {ship_half_height_vs_blocks, 0, -47, true},
        {ship_half_height_vs_blocks, 0, 48, false}, {ship_half_height_vs_blocks, 62, -47, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "half-height " << c.ship_half_h << ", dx " << c.dx << ", dy " << c.dy);
        EXPECT_EQ(touches_ship(ship, c.ship_half_h, 300 + c.dx, 300 + c.dy, 18, 18), c.touches);
    }
}

TEST_F(ShipTest, HitBoxHoldsForCoordinatesFarOutsideTheWindow) {
    // A comet that fell for a very long time, and a ship on a pointer far off
    // the window: the test neither overflows nor finds a false hit.
    Ship ship{};
    init_ship(ship);
    ship.x = INT_MIN;
    ship.y = INT_MIN;
    EXPECT_FALSE(touches_ship(ship, ship_half_height_vs_comets, INT_MAX, INT_MAX, 18, 18));
    EXPECT_TRUE(touches_ship(ship, ship_half_height_vs_comets, INT_MIN + 10, INT_MIN + 10, 18, 18));
    ship.x = INT_MAX;
    ship.y = INT_MAX;
    EXPECT_TRUE(touches_ship(ship, ship_half_height_vs_blocks, INT_MAX - 40, INT_MAX, 18, 18));
}

} // namespace
