// The four weapon modes as the player meets them: how a shot is triggered,
// how much of the pool it may take, how fast bullets rise, how they look.

#include "shell_fixture.hpp"

namespace {

enum class Trigger { each_press, while_held };

struct Mode {
    int mode;
    Trigger trigger;
    int slots;
    int rise_slot0, rise_slot4; // pixels per tick
    bool two_discs;
};

const Mode modes[] = {
    {0, Trigger::each_press, 5, 10, 10, false},
    {1, Trigger::while_held, 50, 15, 15, false},
    {2, Trigger::while_held, 50, 15, 35, false},
    {3, Trigger::while_held, 50, 15, 15, true},
};

class WeaponModeTest : public PassFixture<DrawingTest> {};

TEST_F(WeaponModeTest, EachModeHasItsTriggerSlotsRiseAndLook) {
    const Rgb white = {255, 255, 255};
    const Rgb black = {0, 0, 0};
    for (const Mode& m : modes) {
        SCOPED_TRACE(testing::Message() << "mode " << m.mode);
        select_mode(m.mode);
        ASSERT_TRUE(weapons[m.mode]);

        // Trigger: a press with the button not yet down, then a pass with it held.
        init_bullets(game.bullets, bullet_count);
        press(1);
        EXPECT_EQ(live_bullets(), m.trigger == Trigger::each_press ? 1 : 0) << "on the press";
        init_bullets(game.bullets, bullet_count);
        key(1);
        EXPECT_EQ(live_bullets(), m.trigger == Trigger::while_held ? 1 : 0) << "while held";

        // Slots: press after press with the button held, far more than the pool.
        init_bullets(game.bullets, bullet_count);
        for (int pass = 0; pass < 2 * bullet_count; ++pass) {
            press(1, 1);
        }
        EXPECT_EQ(live_bullets(), m.slots);
        for (int i = 0; i < m.slots; ++i) {
            EXPECT_TRUE(game.bullets[i].live) << "slot " << i;
        }

        // Rise: one tick for the whole volley, fired at y 283.
        run_tick(game);
        EXPECT_EQ(game.bullets[0].y, 283 - m.rise_slot0);
        EXPECT_EQ(game.bullets[4].y, 283 - m.rise_slot4);

        // Look: one shot from a ship at (400, 300), drawn.
        init_bullets(game.bullets, bullet_count);
        point(400, 300);
        fire_bullet(game.bullets, bullet_count, game.ship);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw_bullets(game.bullets, bullet_count);
        EXPECT_EQ(disc_mismatches(400.0f, 283.0f, 2.0f, m.two_discs ? black : white, black), "");
        EXPECT_EQ(disc_mismatches(415.0f, 283.0f, 2.0f, m.two_discs ? white : black, black), "");
        EXPECT_EQ(disc_mismatches(385.0f, 283.0f, 2.0f, m.two_discs ? white : black, black), "");
        point(20, 300);
    }
}

TEST_F(WeaponModeTest, BulletsInFlightTakeTheSpeedAndLookOfTheNewMode) {
    // Fired in mode 1 from slots beyond 4, they fly on at 10 px in mode 0,
    // and show as two discs once mode 3 is reached.
    select_mode(1);
    for (int pass = 0; pass < 7; ++pass) {
        key(1);
    }
    ASSERT_EQ(live_bullets(), 7);
    select_mode(0);
    run_tick(game);
    EXPECT_EQ(game.bullets[6].y, 273);
    select_mode(3);
    run_tick(game);
    EXPECT_EQ(game.bullets[6].y, 258);
    draw_bullets(game.bullets, bullet_count);
    EXPECT_EQ(disc_mismatches(35.0f, 258.0f, 2.0f, {255, 255, 255}), "");
    EXPECT_EQ(disc_mismatches(5.0f, 258.0f, 2.0f, {255, 255, 255}), "");
    EXPECT_EQ(rgb(20, 258), (Rgb{0, 0, 0}));
}

} // namespace
