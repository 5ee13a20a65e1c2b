#pragma once

// Runs of random play: the random player (player.hpp) driving a simulator
// (sim.hpp). It stands above both, which know nothing of each other.

#include "player.hpp"
#include "sim.hpp"

#include <cstdint>

// Plays the player's events through the simulator until `ticks` timer events
// have been handled since sim_start, or until the first violation (then
// sim.why tells it). Returns false on a violation.
bool play_until(Sim& sim, Player& player, long long ticks);

struct SimResult {
    bool ok;
    std::uint64_t seed;
    long long ticks;     // ticks run (up to the violation)
    long long fail_tick; // when !ok
    char why[256];
    SimCounts counts;
};

// Runs random play until `ticks` timer events have been handled, or until
// the first violation.
SimResult sim_run(std::uint64_t seed, long long ticks, bool reference);
