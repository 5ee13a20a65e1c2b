#pragma once

#include "support/test_support.hpp"

#include <optional>

// Presses button 2 until the given weapon mode is in force.
inline void select_mode(GameState& game, int mode) {
    while (game.weapon != mode) {
        pass_with(game, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 0, 0, 2));
    }
}

// A game between loop passes, with the comets out of play and the trace kept
// in memory, so that passes and ticks can be run one at a time. `Base` is
// GameTest, or DrawingTest to draw as well.
template <class Base> class PassFixture : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        park_comets(this->game);
        trace.emplace(); // after the globals were reset to standard output
    }
    void TearDown() override {
        Base::TearDown();
        trace.reset();
    }

    // One pass each; `held` is the button mask polled before the event.
    void timer(int held = 0) { pass_with(this->game, event_of(ALLEGRO_EVENT_TIMER), held); }
    void key(int held = 0) { pass_with(this->game, event_of(ALLEGRO_EVENT_KEY_DOWN), held); }
    void press(unsigned button, int held = 0) {
        pass_with(this->game, mouse_event(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, 0, 0, button), held);
    }
    void point(int x, int y, int held = 0) {
        pass_with(this->game, mouse_event(ALLEGRO_EVENT_MOUSE_AXES, x, y, 0), held);
    }
    void select_mode(int mode) { ::select_mode(this->game, mode); }
    int live_bullets() const { return ::live_bullets(this->game.bullets, bullet_count); }

    std::optional<TraceCapture> trace;
};

using PassTest = PassFixture<GameTest>;
