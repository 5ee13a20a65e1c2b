#pragma once

// The random player: a seeded stream of events for the simulator, with the
// mouse state polled before each, as a player and the window system would
// send them. It moves the pointer in and far outside the window, presses and
// holds buttons 1 to 5, types, and switches away now and then. Part of the
// time the ship sits far away, so comets land, rows fill and clear and
// blocks fall; a comet lost below the window is chased with the ship.
//
// It knows the game, not the simulator: play_until (runs.hpp) runs it
// through one.

#include "random.hpp"
#include "shell/game.hpp"

#include <cstdint>

// How the player treats slow comets.
enum SlowHabit {
    // Switches them on rarely, and off again once the comets in flight are
    // back on their 5 px steps (now and then sooner); chases a comet lost
    // all the same, which keeps its column shut while it falls.
    slow_careful,
    // Switches them on and off at random and chases nothing: comets are lost
    // below the window and their columns stay shut for good.
    slow_careless,
};

struct Player {
    SimRng rng;
    int phase;        // what the player is doing now
    int phase_ticks;  // ticks left in this phase
    int x, y;         // the pointer
    int held;         // buttons held, bit 0 = button 1
    int pending;      // events still to send before the next timer event
    int slow_ticks;   // ticks since slow comets were switched on
    bool slow_switch; // a press of button 3 to switch them is on its way
    SlowHabit habit;
};

void player_start(Player& player, std::uint64_t seed, SlowHabit habit = slow_careful);

// The next event and the mouse state polled before it, for the game as it
// stands. Sets queue_empty_after when no other event waits behind this one.
void player_next(Player& player, const GameState& game, ALLEGRO_EVENT& ev,
                 ALLEGRO_MOUSE_STATE& state, bool& queue_empty_after);
