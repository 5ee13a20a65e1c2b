#pragma once

// Loop passes with events given by their host instead of taken from the
// queue: the tests and the fixed boards' program play the game's own pass
// this way, with the mouse as they say it was. The game itself takes its
// events in run_pass.

#include "shell/game.hpp"

#include <allegro5/allegro.h>

// An event as the queue hands it to a loop pass, with only its type set (a
// mouse event's pointer and button are the caller's to fill).
inline ALLEGRO_EVENT event_of(ALLEGRO_EVENT_TYPE type) {
    ALLEGRO_EVENT ev{};
    ev.type = type;
    return ev;
}

// One loop pass after the wait, with `ev`: the mouse as polled before the
// event has the button mask `buttons_held` (bit 0: button 1 down), then
// handle_event.
inline void pass_with(GameState& game, const ALLEGRO_EVENT& ev, int buttons_held = 0) {
    game.state = ALLEGRO_MOUSE_STATE{};
    game.state.buttons = buttons_held;
    game.ev = ev;
    handle_event(game);
}
