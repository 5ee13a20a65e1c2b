// One loop pass after the event was taken: counting, scrolling, the mouse,
// held fire, tick or close, and the end of the post-hit period.

#include "checks.hpp"
#include "shell_fixture.hpp"

#include <climits>
#include <memory>
#include <vector>

namespace {

struct NamedEvent {
    const char* name;
    ALLEGRO_EVENT ev;
};

// Events that have no action of their own. Mouse events carry a pointer
// position away from the ship, which only pointer motion may use.
std::vector<NamedEvent> events_without_action() {
    using E = NamedEvent;
    return {
        E{"key down", event_of(ALLEGRO_EVENT_KEY_DOWN)},
        E{"key up", event_of(ALLEGRO_EVENT_KEY_UP)},
        E{"key char", event_of(ALLEGRO_EVENT_KEY_CHAR)},
        E{"button 1 up", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 400, 500, 1)},
        E{"button 2 up", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 400, 500, 2)},
        E{"button 3 up", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 400, 500, 3)},
        E{"button 4 down", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 400, 500, 4)},
        E{"button 5 down", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 400, 500, 5)},
        E{"button 16 down", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 400, 500, 16)},
        E{"pointer enters", mouse_event(ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY, 400, 500, 0)},
        E{"pointer leaves", mouse_event(ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, 400, 500, 0)},
        E{"window loses focus", event_of(ALLEGRO_EVENT_DISPLAY_SWITCH_OUT)},
    };
}

// Every kind of event, each of which ends the post-hit period on its 120th pass.
std::vector<NamedEvent> all_kinds_of_event() {
    std::vector<NamedEvent> events = events_without_action();
    events.push_back({"timer", event_of(ALLEGRO_EVENT_TIMER)});
    events.push_back({"pointer motion", mouse_event(ALLEGRO_EVENT_MOUSE_AXES, 20, 300, 0)});
    events.push_back({"button 3 down", mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 0, 0, 3)});
    events.push_back({"window close", event_of(ALLEGRO_EVENT_DISPLAY_CLOSE)});
    return events;
}

class EventPassTest : public PassTest {};

TEST_F(EventPassTest, EventWithoutAnActionOnlyCountsTowardsTheHitPeriod) {
    // Mode 0, a bullet in flight, scrolled and no frame due: such a pass
    // changes nothing but the event count.
    fire_bullet(game.bullets, bullet_count, game.ship);
    game.bg_y = 10;
    game.redraw = false;
    for (const NamedEvent& e : events_without_action()) {
        SCOPED_TRACE(e.name);
        hit_period_count = 5;
        const auto before = std::make_unique<GameState>(game);

        pass_with(game, e.ev);

        EXPECT_EQ(hit_period_count, 6);
        // Every field the game logic reads or writes, by name (the
        // simulator's comparison): the library handles and the pass's event
        // aside.
        char why[200] = "";
        EXPECT_TRUE(same_game(*before, game, why, sizeof why))
            << "the pass changed the game state: " << why;
        EXPECT_FALSE(slow_comets);
        EXPECT_TRUE(weapons[0]);
        EXPECT_FALSE(ship_hit);
        EXPECT_EQ(trace->text(), "") << "no tick ran";
    }
}

TEST_F(EventPassTest, EveryKindOfEventCountsOnce) {
    for (const NamedEvent& e : all_kinds_of_event()) {
        SCOPED_TRACE(e.name);
        hit_period_count = 41;
        pass_with(game, e.ev);
        EXPECT_EQ(hit_period_count, 42);
    }
}

TEST_F(EventPassTest, EventCountWrapsInsteadOfOverflowingInAVeryLongGame) {
    hit_period_count = INT_MAX;
    key();
    EXPECT_EQ(hit_period_count, INT_MIN);
}

TEST_F(EventPassTest, OnlyTimerEventsMakeAFrameDue) {
    for (const NamedEvent& e : all_kinds_of_event()) {
        SCOPED_TRACE(e.name);
        game.redraw = false;
        pass_with(game, e.ev);
        EXPECT_EQ(game.redraw, e.ev.type == ALLEGRO_EVENT_TIMER);
    }
}

TEST_F(EventPassTest, BackgroundScrollsTwoPixelsPerTimerEventAndWrapsEveryThreeHundred) {
    for (int event = 1; event <= 600; ++event) {
        timer();
        ASSERT_EQ(game.bg_y, (2 * event) % 600) << "after timer event " << event;
        if (event % 300 == 299) {
            ASSERT_EQ(game.bg_y, 598);
        }
    }
}

TEST_F(EventPassTest, PointerMotionPutsTheShipExactlyOnThePointerWithoutClamping) {
    struct Case {
        int x, y;
    };
    const Case cases[] = {{400, 300}, {0, 0}, {799, 599}, {-35, -12}, {800, 600}, {5000, -4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pointer at " << c.x << "," << c.y);
        point(c.x, c.y);
        EXPECT_EQ(game.ship.x, c.x);
        EXPECT_EQ(game.ship.y, c.y);
    }
    EXPECT_EQ(trace->text(), "");
}

TEST_F(EventPassTest, WindowCloseEndsTheLoopWithoutATickButStillEndsTheHitPeriod) {
    ship_hit = true;
    hit_period_count = 119;
    pass_with(game, event_of(ALLEGRO_EVENT_DISPLAY_CLOSE));
    EXPECT_TRUE(game.done);
    EXPECT_FALSE(ship_hit) << "the closing pass was the 120th";
    EXPECT_EQ(hit_period_count, 0);
    EXPECT_EQ(trace->text(), "");
    EXPECT_EQ(game.bg_y, 0);
}

// The post-hit period, started by a comet hitting the ship in a tick.
class HitPeriodTest : public PassTest {
  protected:
    // A timer pass in which a comet falls onto the ship at (20, 300).
    void hit_by_comet() {
        fly(game.comets[0], 20, 295);
        timer();
        ASSERT_EQ(trace->text(), "20:300\ncol\n");
        ASSERT_EQ(game.ship.lives, 2);
    }
};

TEST_F(HitPeriodTest, PeriodEndsAtTheEndOfThe120thPassAfterTheHitWhateverTheEvents) {
    for (const NamedEvent& e : all_kinds_of_event()) {
        SCOPED_TRACE(e.name);
        ship_hit = false;
        game.done = false;
        hit_by_comet();
        EXPECT_TRUE(ship_hit);
        EXPECT_EQ(hit_period_count, 0) << "the hit restarts the count within its own pass";
        for (int pass = 1; pass <= 119; ++pass) {
            pass_with(game, e.ev);
        }
        EXPECT_TRUE(ship_hit) << "still protected after 119 passes";
        EXPECT_EQ(hit_period_count, 119);
        pass_with(game, e.ev);
        EXPECT_FALSE(ship_hit) << "the 120th pass ends the period";
        EXPECT_EQ(hit_period_count, 0);
        // Reset the scene for the next kind of event.
        init_ship(game.ship);
        park_comets(game);
        trace.emplace();
    }
}

TEST_F(HitPeriodTest, CometStillOnTheShipHitsOnTheTickAfterThePeriodEnds) {
    fly(game.comets[1], 20, 285); // right behind the first, overlapping the ship too
    hit_by_comet();               // only slot 0 hits: the period starts at once
    EXPECT_TRUE(game.comets[1].live);
    for (int pass = 1; pass <= 119; ++pass) {
        key();
    }
    timer(); // the 120th pass: its tick is still protected
    EXPECT_FALSE(ship_hit);
    EXPECT_EQ(game.ship.lives, 2);
    EXPECT_EQ(game.comets[1].y, 295);
    EXPECT_TRUE(game.comets[1].live);
    timer(); // the next tick finds the comet on the ship
    EXPECT_TRUE(ship_hit);
    EXPECT_EQ(hit_period_count, 0);
    EXPECT_EQ(game.ship.lives, 1);
    EXPECT_FALSE(game.comets[1].live);
    EXPECT_EQ(trace->text(), "20:300\ncol\n20:300\n20:300\ncol\n");
}

// Mouse buttons and held fire.
class ButtonTest : public PassTest {};

TEST_F(ButtonTest, ModeZeroFiresOneShotPerPressIntoSlotsZeroToFourOnly) {
    press(1);
    EXPECT_EQ(live_bullets(), 1);
    EXPECT_EQ(game.bullets[0].x, 20);
    EXPECT_EQ(game.bullets[0].y, 283);
    key(1); // holding the button fires nothing more in mode 0
    point(100, 100, 1);
    EXPECT_EQ(live_bullets(), 1);
    for (int p = 0; p < 4; ++p) {
        press(1);
    }
    EXPECT_EQ(live_bullets(), 5);
    press(1); // slots 0 to 4 are live: dropped, though 5 to 49 are free
    EXPECT_EQ(live_bullets(), 5);
    EXPECT_FALSE(game.bullets[5].live);
    game.bullets[3].live = false;
    press(1);
    EXPECT_TRUE(game.bullets[3].live);
    EXPECT_EQ(game.bullets[3].x, 100);
}

TEST_F(ButtonTest, InHeldModesThePressFiresNothingAndEveryPassWithButtonOneDownFiresOnce) {
    struct Held {
        int buttons;
        bool fires;
    };
    const Held masks[] = {{0, false}, {1, true}, {2, false}, {3, true}, {4, false}, {5, true}};
    for (int mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        init_bullets(game.bullets, bullet_count);
        select_mode(mode);
        press(1);
        EXPECT_EQ(live_bullets(), 0) << "the press itself";
        for (const Held& h : masks) {
            SCOPED_TRACE(testing::Message() << "buttons held " << h.buttons);
            const int before = live_bullets();
            key(h.buttons);
            pass_with(game, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_UP, 0, 0, 1), h.buttons);
            EXPECT_EQ(live_bullets(), before + (h.fires ? 2 : 0));
        }
    }
}

TEST_F(ButtonTest, HeldShotLeavesFromWhereThePointerMovedTheShipInTheSamePass) {
    select_mode(2);
    point(333, 444, 1);
    ASSERT_EQ(live_bullets(), 1);
    EXPECT_EQ(game.bullets[0].x, 333);
    EXPECT_EQ(game.bullets[0].y, 427);
}

TEST_F(ButtonTest, ButtonTwoWhileButtonOneIsHeldFiresWithTheNewModeInTheSamePass) {
    struct Case {
        int from;
        int shots;
    };
    const Case cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from mode " << c.from);
        init_bullets(game.bullets, bullet_count);
        select_mode(c.from);
        press(2, 1);
        EXPECT_EQ(game.weapon, (c.from + 1) % 4);
        EXPECT_EQ(live_bullets(), c.shots);
    }
}

TEST_F(ButtonTest, ButtonThreeTogglesSlowCometsInEveryModeAndDuringTheHitPeriod) {
    for (int mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        select_mode(mode);
        ship_hit = mode % 2 == 1;
        hit_period_count = 0;
        press(3);
        EXPECT_TRUE(slow_comets);
        press(3);
        EXPECT_FALSE(slow_comets);
        EXPECT_EQ(game.weapon, mode);
        EXPECT_EQ(live_bullets(), 0);
    }
}

TEST_F(ButtonTest, ShotFiredOnATimerPassIsMovedByThatPassesTick) {
    select_mode(1);
    timer(1);
    ASSERT_EQ(live_bullets(), 1);
    EXPECT_EQ(game.bullets[0].y, 300 - 17 - 15);
    timer(1); // the next pass moves it again and fires another
    EXPECT_EQ(game.bullets[0].y, 300 - 17 - 30);
    EXPECT_EQ(game.bullets[1].y, 300 - 17 - 15);
}

} // namespace
