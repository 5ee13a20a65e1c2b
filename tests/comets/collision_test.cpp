// Bullets against comets, and comets against the ship with its trace lines.

#include "comet_helpers.hpp"

#include <climits>
#include <optional>

// Checks the two collision passes by placing comets, bullets and the ship by hand, calling the
// pass directly, and reading back live flags, lives, the post-hit globals and the trace text. No
// game loop runs, so nothing moves between placing and checking. Bullet tests depend on the weapon
// mode, which adds two side positions in mode 3; ship tests depend on ship_hit, which has to be
// false for a comet to hit. Both share the game record of the GameTest fixture, and tables that
// loop over cases reset what an earlier case may have changed.
class BulletHitTest : public GameTest {};

// The reach is a box with strict edges: with a comet half-width of 18, a bullet 17 px off hits and
// one 18 px off does not. Mode 3 also tests x - 15 and x + 15, so it reaches 17 + 15 = 32 px
// sideways, while the vertical reach stays at 17.
TEST_F(BulletHitTest, BulletHitsACometWithinSeventeenPixelsOrThroughItsSidesInModeThree) {
    struct Case {
        const char* where;
        int comet_x, comet_y, bullet_x, bullet_y;
        bool hit_in_modes_0_to_2, hit_in_mode_3;
    };
    // Each limit appears as a pair, the last hit and the first miss, so a change of one pixel or
    // from < to <= fails a case. 17 beside and 17 below is about 24 px away in a straight line and
    // still hits, which tells a box from a circle. The int-range rows catch sums that wrap: in
    // mode 3 a bullet at INT_MAX has a side position 15 px past what an int holds.
    const Case cases[] = {
        {"on the centre", 300, 300, 300, 300, true, true},
        {"17 right", 300, 300, 317, 300, true, true},
        {"18 right", 300, 300, 318, 300, false, true}, // mode 3: x - 15 is 3 px off
        {"17 left", 300, 300, 283, 300, true, true},
        {"18 left", 300, 300, 282, 300, false, true},
        {"17 below", 300, 300, 300, 317, true, true},
        {"18 below", 300, 300, 300, 318, false, false},
        {"17 above", 300, 300, 300, 283, true, true},
        {"18 above", 300, 300, 300, 282, false, false},
        {"17 beside and 17 below", 300, 300, 317, 317, true, true},
        {"17 beside and 18 above", 300, 300, 283, 282, false, false},
        {"20 right", 300, 300, 320, 300, false, true},
        {"20 left", 300, 300, 280, 300, false, true},
        {"32 right", 300, 300, 332, 300, false, true},
        {"33 right", 300, 300, 333, 300, false, false},
        {"32 left", 300, 300, 268, 300, false, true},
        {"33 left", 300, 300, 267, 300, false, false},
        {"20 right and 18 below", 300, 300, 320, 318, false, false},
        {"comet above the window, bullet at the top edge", 300, -10, 300, 5, true, true},
        {"bullet at the far right of the int range", 780, 300, INT_MAX, 300, false, false},
        {"bullet at the far left of the int range", 20, 300, INT_MIN, 300, false, false},
        {"comet fallen to the end of the int range", 300, INT_MAX, 300, 300, false, false},
        {"comet wrapped to the start of the int range", 300, INT_MIN, 300, 300, false, false},
    };
    for (int mode = 0; mode < weapon_mode_count; ++mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.where << ", mode " << mode);
            // A hit frees both the bullet and the comet, so each case starts from newly
            // initialised pools.
            init_bullets(game.bullets, bullet_count);
            init_comets(game.comets, comet_count);
            set_weapon_mode(game, mode);
            // Slots 2 and 4 differ from each other and from 0, so the pass has to search both
            // pools and cannot pair equal indices.
            fly(game.comets[2], c.comet_x, c.comet_y);
            shoot(game.bullets[4], c.bullet_x, c.bullet_y);

            collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);

            // Modes 0 to 2 differ in how bullets fire and rise, not in where they hit, so they
            // share one expected result.
            const bool hit = mode == 3 ? c.hit_in_mode_3 : c.hit_in_modes_0_to_2;
            EXPECT_EQ(game.comets[2].live, !hit);
            EXPECT_EQ(game.bullets[4].live, !hit);
            EXPECT_EQ(game.comets[2].x, c.comet_x); // a hit frees, it does not move
            EXPECT_EQ(game.comets[2].y, c.comet_y);
        }
    }
}

// With the usual 18 px half-width the side positions also reach a comet on the
// bullet's own x; a comet narrower than the side offset shows that the own
// position is tested by itself.
TEST_F(BulletHitTest, InModeThreeTheBulletsOwnPositionStillCounts) {
    set_weapon_mode(game, 3);
    // At half-width 10 the side positions, 15 px off on either side, both miss; only the bullet's
    // own x can make this hit.
    game.comets[0].boundx = 10;
    fly(game.comets[0], 300, 300);
    shoot(game.bullets[0], 300, 300);

    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_FALSE(game.bullets[0].live);
}

TEST_F(BulletHitTest, ModeThreeBulletBetweenTwoCometsFreesBoth) {
    fly(game.comets[0], 100, 200);
    fly(game.comets[1], 140, 210);
    shoot(game.bullets[0], 120, 200);

    // The mode 0 pass frees nothing, so the same three pieces serve again for mode 3. There the
    // bullet tests x = 105 and x = 135, each 5 px from one comet.
    set_weapon_mode(game, 0);
    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);
    EXPECT_TRUE(game.comets[0].live); // 20 px from each: out of reach
    EXPECT_TRUE(game.comets[1].live);
    EXPECT_TRUE(game.bullets[0].live);

    set_weapon_mode(game, 3);
    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);
    EXPECT_FALSE(game.comets[0].live); // through x - 15
    EXPECT_FALSE(game.comets[1].live); // through x + 15, after the bullet was freed
    EXPECT_FALSE(game.bullets[0].live);
}

// Both bullets are 5 px beside and 10 px above or below the comet, so either alone would hit. Slot
// order decides, and a comet already taken must not use up a second bullet.
TEST_F(BulletHitTest, LowerSlotBulletTakesTheCometAndTheOtherFliesOn) {
    fly(game.comets[3], 300, 300);
    shoot(game.bullets[2], 305, 310);
    shoot(game.bullets[5], 295, 290);

    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[3].live);
    EXPECT_FALSE(game.bullets[2].live);
    EXPECT_TRUE(game.bullets[5].live);
}

TEST_F(BulletHitTest, BulletWhoseCometWasTakenStillHitsAnotherOne) {
    // Mode 3 is needed for the second hit: bullet 1 at 310 is 30 px from comet 1, but its side
    // position 325 is only 15 px away. Bullet 0 reaches no further than 295 + 15 = 310, 30 px
    // short of comet 1.
    set_weapon_mode(game, 3);
    fly(game.comets[0], 300, 300);
    fly(game.comets[1], 340, 300);
    shoot(game.bullets[0], 295, 300); // reaches comet 0 only
    shoot(game.bullets[1], 310, 300); // reaches both: comet 0 is gone when its turn comes

    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_FALSE(game.comets[1].live);
    EXPECT_FALSE(game.bullets[0].live);
    EXPECT_FALSE(game.bullets[1].live);
}

TEST_F(BulletHitTest, FreeBulletsAndFreeCometsTakePartInNoHit) {
    ended(game.comets[0], 300, 300);
    shoot(game.bullets[0], 300, 300); // only a free comet here
    // 200 px from bullet 0, so the two halves of this test cannot affect each other.
    fly(game.comets[1], 500, 300);
    game.bullets[1].x = 500; // a free slot left over at a live comet
    game.bullets[1].y = 300;
    game.bullets[1].live = false;

    collide_bullets_comets(game.bullets, bullet_count, game.comets, comet_count);

    EXPECT_TRUE(game.bullets[0].live);
    EXPECT_TRUE(game.comets[1].live);
}

class CometHitsShipTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        trace.emplace(); // after the globals were reset to standard output
        game.ship.x = 400;
        game.ship.y = 300;
    }
    // Optional because the capture must begin in SetUp, after the base class has reset the
    // globals; a plain member would be built before that, with the fixture.
    std::optional<TraceCapture> trace;
};

// The limits follow from the strict comparisons in touches_ship: 62 - 18 = 44 is less than the
// ship's half-width 45, while 63 - 18 = 45 is not. Vertically 32 - 18 = 14 is less than 15, and 33
// - 18 = 15 is not.
TEST_F(CometHitsShipTest, CometHitsWithinSixtyTwoBesideAndThirtyTwoAboveOrBelow) {
    struct Case {
        const char* where;
        int ship_x, ship_y, comet_x, comet_y;
        bool hit;
    };
    // The last row needs the 64-bit difference: INT_MIN - INT_MAX wraps to 1 in 32 bits, which
    // would look like a hit.
    const Case cases[] = {
        {"on the centre", 400, 300, 400, 300, true},
        {"62 right", 400, 300, 462, 300, true},
        {"63 right", 400, 300, 463, 300, false},
        {"62 left", 400, 300, 338, 300, true},
        {"63 left", 400, 300, 337, 300, false},
        {"32 below", 400, 300, 400, 332, true},
        {"33 below", 400, 300, 400, 333, false},
        {"32 above", 400, 300, 400, 268, true},
        {"33 above", 400, 300, 400, 267, false},
        {"62 right and 32 above", 400, 300, 462, 268, true},
        {"62 left and 32 below", 400, 300, 338, 332, true},
        {"63 right and 32 above", 400, 300, 463, 268, false},
        {"comet above the window, ship at the top edge", 400, 10, 400, -20, true},
        {"ship at the far right of the int range", INT_MAX, 300, 780, 300, false},
        {"ship at the far left of the int range", INT_MIN, 300, 20, 300, false},
        {"both fallen to the end of the int range", 780, INT_MAX - 20, 780, INT_MAX, true},
        {"comet wrapped to the start of the int range", 400, INT_MAX, 400, INT_MIN, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        init_comets(game.comets, comet_count);
        game.ship.x = c.ship_x;
        game.ship.y = c.ship_y;
        game.ship.lives = 3;
        // A hit sets this flag, and left set it would protect the ship in every later case.
        ship_hit = false;
        fly(game.comets[6], c.comet_x, c.comet_y);

        collide_comets_ship(game.comets, comet_count, game.ship);

        EXPECT_EQ(game.ship.lives, c.hit ? 2 : 3);
        EXPECT_EQ(game.comets[6].live, !c.hit);
        EXPECT_EQ(ship_hit, c.hit);
    }
}

TEST_F(CometHitsShipTest, HitCostsALifeFreesTheCometWhereItIsAndStartsThePostHitPeriod) {
    // Any value but 0 shows that the hit restarts the count. update_hit_period waits for exactly
    // 120, so a count carried on from 57 would end the protection 57 passes early.
    hit_period_count = 57;
    fly(game.comets[8], 420, 310);

    collide_comets_ship(game.comets, comet_count, game.ship);

    EXPECT_EQ(trace->text(), "400:300\ncol\n");
    EXPECT_EQ(game.ship.lives, 2);
    EXPECT_FALSE(game.comets[8].live);
    EXPECT_EQ(game.comets[8].x, 420); // its column stays closed until it is placed again
    EXPECT_EQ(game.comets[8].y, 310);
    EXPECT_TRUE(ship_hit);
    EXPECT_EQ(hit_period_count, 0);
}

// Comets 4 and 7 overlap the ship equally, 20 px beside and 10 px above or below, so only slot
// order picks the one that hits. One life and one "col" line are spent, not two.
TEST_F(CometHitsShipTest, OnlyTheLowestOverlappingCometHits) {
    fly(game.comets[1], 700, 300); // live but out of reach
    fly(game.comets[4], 380, 290);
    fly(game.comets[7], 420, 310);

    collide_comets_ship(game.comets, comet_count, game.ship);

    EXPECT_EQ(trace->text(), "400:300\ncol\n");
    EXPECT_EQ(game.ship.lives, 2);
    EXPECT_TRUE(game.comets[1].live);
    EXPECT_FALSE(game.comets[4].live);
    EXPECT_TRUE(game.comets[7].live);
}

TEST_F(CometHitsShipTest, DuringThePostHitPeriodCometsPassOverTheShip) {
    ship_hit = true;
    hit_period_count = 30;
    fly(game.comets[0], 400, 300);

    collide_comets_ship(game.comets, comet_count, game.ship);

    EXPECT_EQ(trace->text(), "400:300\n");
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_TRUE(ship_hit);
    // The collision pass leaves a running count alone; advancing it is the loop's work.
    EXPECT_EQ(hit_period_count, 30);
}

TEST_F(CometHitsShipTest, PositionLineIsWrittenOncePerCallWhateverHappens) {
    struct Case {
        const char* when;
        int x, y;
        bool comet_on_ship, protected_ship;
        const char* lines;
    };
    const Case cases[] = {
        {"no comet live", 400, 300, false, false, "400:300\n"},
        {"a comet hits", 400, 300, true, false, "400:300\ncol\n"},
        {"post-hit period", 400, 300, true, true, "400:300\n"},
        {"ship off the window", -5, 700, false, false, "-5:700\n"},
        {"extreme position", INT_MIN, INT_MAX, false, false, "-2147483648:2147483647\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // A new capture for each case, so the text compared holds the lines of one call only.
        TraceCapture call_trace;
        init_comets(game.comets, comet_count);
        game.ship.x = c.x;
        game.ship.y = c.y;
        ship_hit = c.protected_ship;
        if (c.comet_on_ship) {
            fly(game.comets[0], c.x, c.y);
        }

        collide_comets_ship(game.comets, comet_count, game.ship);

        EXPECT_EQ(call_trace.text(), c.lines);
    }
}

// The ship is unprotected and the comet lies on its centre, so being free is all that prevents the
// hit. The position line is still written.
TEST_F(CometHitsShipTest, FreeCometOnTheShipDoesNotHit) {
    ended(game.comets[0], 400, 300);

    collide_comets_ship(game.comets, comet_count, game.ship);

    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_FALSE(ship_hit);
    EXPECT_EQ(trace->text(), "400:300\n");
}
