// Comets through whole game ticks: placed, moved, shot, hitting the ship.

#include "comet_helpers.hpp"

#include <climits>
#include <optional>

class CometTickTest : public GameTest {
  protected:
    // A fresh start for the next case of a table.
    void new_game() {
        game = GameState{};
        init_game(game);
    }
    void SetUp() override {
        GameTest::SetUp();
        quiet.emplace(); // the ticks' position lines stay off standard output
    }
    std::optional<TraceCapture> quiet;
};

// Comet 0 comes down on the ship at (420, 300); a bullet may be just below it.
TEST_F(CometTickTest, CometShotInATickCannotHitTheShipInThatTick) {
    struct Case {
        bool bullet;
        int lives;
        const char* lines;
    };
    const Case cases[] = {{false, 2, "420:300\ncol\n"}, {true, 3, "420:300\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bullet ? "with the bullet" : "without the bullet");
        TraceCapture tick_trace;
        new_game();
        ship_hit = false;
        game.ship.x = 420;
        game.ship.y = 300;
        fly(game.comets[0], 420, 265); // at 270 after its move: 30 px above the ship
        if (c.bullet) {
            game.bullets[0].x = 420; // at 275 after its move, inside the comet
            game.bullets[0].y = 285;
            game.bullets[0].live = true;
        }
        script_random(attempts_in_column(comet_count - 1, 10)); // all refused: x 420 is held

        run_tick(game);

        EXPECT_FALSE(game.comets[0].live);
        EXPECT_EQ(game.ship.lives, c.lives);
        EXPECT_EQ(ship_hit, !c.bullet);
        EXPECT_FALSE(game.bullets[0].live);
        EXPECT_EQ(tick_trace.text(), c.lines);
    }
}

// Placed at (220, -20): a hit on a ship at the given y shows the height at
// which the comet was tested.
TEST_F(CometTickTest, CometPlacedInATickHasMovedOnceWhenTested) {
    struct Case {
        bool slow;
        int ship_y;
        bool hit;
    };
    const Case cases[] = {
        {false, 17, true},  // tested at -15: 32 px above
        {false, 18, false}, // 33 px above
        {true, 13, true},   // tested at -19
        {true, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slow " << c.slow << ", ship at y " << c.ship_y);
        new_game();
        ship_hit = false;
        slow_comets = c.slow;
        game.ship.x = 220;
        game.ship.y = c.ship_y;
        script_random(concat({{5, 14}, attempts_in_column(comet_count - 1, 5)}));

        run_tick(game);

        EXPECT_EQ(game.comets[0].x, 220);
        EXPECT_EQ(game.comets[0].y, c.slow ? -19 : -15);
        EXPECT_EQ(game.comets[0].live, !c.hit);
        EXPECT_EQ(game.ship.lives, c.hit ? 2 : 3);
    }
}

TEST_F(CometTickTest, BulletAtTheTopEdgeShootsACometPlacedAboveTheWindowInTheSameTick) {
    game.bullets[0].x = 220; // rises to y 0 and stays live
    game.bullets[0].y = 10;
    game.bullets[0].live = true;
    script_random(concat({{5, 14}, attempts_in_column(comet_count - 1, 5)}));

    run_tick(game);

    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, -15);
    EXPECT_FALSE(game.bullets[0].live);
}

// One tick of slow fall puts a comet 1 px off the row centres; at normal
// speed it then never lands and keeps its column closed as it falls on.
TEST_F(CometTickTest, CometOffTheRowCentresFallsThroughTheBottomForever) {
    std::srand(99);
    fly(game.comets[0], 140, -20);
    slow_comets = true;
    run_tick(game);
    slow_comets = false;
    ASSERT_EQ(game.comets[0].y, -19);

    for (int tick = 1; tick <= 200; ++tick) {
        run_tick(game);

        ASSERT_TRUE(game.comets[0].live) << "tick " << tick;
        ASSERT_EQ(game.comets[0].y, -19 + 5 * tick);
        for (int i = 1; i < comet_count; ++i) {
            ASSERT_FALSE(game.comets[i].live && game.comets[i].x == 140)
                << "tick " << tick << ": comet " << i << " placed in the held column";
        }
        for (const Block& b : game.block) {
            ASSERT_FALSE(b.active && b.x == 140) << "tick " << tick << ": block at y " << b.y;
        }
    }
    EXPECT_GT(game.comets[0].y, window_h);
}

// A comet that has fallen for ages sits at the end of the int range; the
// tick's hit tests and landing handle it without overflow.
TEST_F(CometTickTest, CometAtTheEndOfTheIntRangeGoesThroughWholeTicks) {
    std::srand(3);
    game.ship.x = 140;
    game.ship.y = 500;
    fly(game.comets[0], 140, INT_MAX - 2);
    game.block[0] = Block{140, 580, true, true, false, 18, 18}; // resting in its column
    game.bullets[0].x = 140;
    game.bullets[0].y = 400;
    game.bullets[0].live = true;

    for (int tick = 0; tick < 3; ++tick) {
        run_tick(game);
    }

    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, INT_MIN + 2 + 10);
    EXPECT_EQ(game.ship.lives, 3);
    EXPECT_TRUE(game.bullets[0].live);
    EXPECT_EQ(game.bullets[0].y, 370);
}
