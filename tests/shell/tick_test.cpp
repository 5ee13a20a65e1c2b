// The work of one timer event, step by step in its fixed order.

#include "shell_fixture.hpp"

#include <initializer_list>

namespace {

class TickOrderTest : public PassTest {};

TEST_F(TickOrderTest, BulletsMoveOnceByTheMotionOfTheModeInForce) {
    struct Case {
        int mode;
        int rise_slot0, rise_slot7, rise_slot49;
    };
    const Case cases[] = {
        {0, 10, 10, 10},
        {1, 15, 15, 15},
        {2, 15, 50, 260},
        {3, 15, 15, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        select_mode(c.mode);
        // Bullets fired in any mode move by the one in force now.
        shoot(game.bullets[0], 700, 500);
        shoot(game.bullets[7], 700, 500);
        shoot(game.bullets[49], 700, 500);
        run_tick(game);
        EXPECT_EQ(game.bullets[0].y, 500 - c.rise_slot0);
        EXPECT_EQ(game.bullets[7].y, 500 - c.rise_slot7);
        EXPECT_EQ(game.bullets[49].y, 500 - c.rise_slot49);
    }
}

TEST_F(TickOrderTest, EveryTickWritesOnePositionLine) {
    run_tick(game);
    game.ship.x = -5;
    game.ship.y = 700;
    run_tick(game);
    ship_hit = true; // also during the post-hit period
    run_tick(game);
    EXPECT_EQ(trace->text(), "20:300\n-5:700\n-5:700\n");
}

TEST_F(TickOrderTest, ShotFromAboveTheWindowIsFreedBeforeItCanHitAComet) {
    // The ship at y 16 fires at y -1. The tick moves the bullet first, to
    // -16, which frees it; only then are comets tested. The comet, at -18
    // after its fall, reaches both of those points, and stays clear of the ship.
    point(20, 16);
    select_mode(1);
    fly(game.comets[0], 20, -23);
    timer(1);
    EXPECT_FALSE(game.bullets[0].live);
    EXPECT_EQ(game.bullets[0].y, -16);
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, -18);
    EXPECT_EQ(game.ship.lives, 3);
}

TEST_F(TickOrderTest, BulletsMoveBeforeTheyAreTestedAgainstComets) {
    // Mode 0: a bullet 32 px below a comet's centre is out of its reach, but
    // the comet falls 5 and the bullet rises 10 before the test.
    shoot(game.bullets[0], 300, 227);
    fly(game.comets[0], 300, 195);
    run_tick(game);
    EXPECT_FALSE(game.bullets[0].live);
    EXPECT_FALSE(game.comets[0].live);
}

TEST_F(TickOrderTest, NewCometHasAlreadyFallenOnceWhenTheTickEnds) {
    game.comets[5].live = false; // one free slot among the parked comets
    script_random({3, 14});      // column 3, top row of heights
    run_tick(game);
    EXPECT_TRUE(game.comets[5].live);
    EXPECT_EQ(game.comets[5].x, 140);
    EXPECT_EQ(game.comets[5].y, -20 + 5);
}

TEST_F(TickOrderTest, CometFreedByABulletCannotHitTheShipInTheSameTick) {
    fly(game.comets[0], 20, 295);    // falls onto the ship at (20, 300)
    shoot(game.bullets[0], 20, 315); // rises into the comet first
    run_tick(game);
    EXPECT_FALSE(game.comets[0].live);
    EXPECT_FALSE(game.bullets[0].live);
    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_FALSE(ship_hit);
    EXPECT_EQ(trace->text(), "20:300\n");
}

TEST_F(TickOrderTest, CometHitOnTheShipSparesItFromABlockInTheSameTick) {
    // A block resting beside the ship costs a life, unless a comet hit the
    // ship earlier in the same tick and started the post-hit period.
    for (const bool comet : {false, true}) {
        SCOPED_TRACE(comet ? "with a comet" : "block alone");
        init_ship(game.ship);
        ship_hit = false;
        point(300, 560);
        if (comet) {
            fly(game.comets[0], 300, 545); // reaches 550, on the ship
        }
        Block& resting = game.block[0];
        resting.x = 300;
        resting.y = 580;
        resting.active = true;
        resting.resting = true;
        run_tick(game);
        EXPECT_EQ(game.ship.lives, 2);
        EXPECT_EQ(ship_hit, comet);
        EXPECT_EQ(resting.active, comet);
    }
}

TEST_F(TickOrderTest, CometReachingTheBottomRowBecomesABlockListedInItsRowWithinTheTick) {
    fly(game.comets[0], 140, 575);
    run_tick(game);
    EXPECT_FALSE(game.comets[0].live);
    ASSERT_EQ(game.liniab[0].size(), 1);
    EXPECT_EQ(game.liniab[0][0], (Point{140, 580}));
    EXPECT_EQ(game.liniaf[0].find_x(140), -1);
}

} // namespace
