#pragma once

// Deterministic random numbers for the simulator: the generator behind the
// random player, and the comet random source the game draws from while a
// simulator runs (in place of the C library's rand), so that a seed replays
// a run exactly.

#include <cstdint>

// splitmix64: small, fast, and the same on every platform.
struct SimRng {
    std::uint64_t state;
    std::uint64_t next();
    // Uniform in 0 .. n - 1 (n > 0).
    int below(int n);
    // In lo .. hi inclusive.
    int between(int lo, int hi);
    // True with probability per_mille / 1000.
    bool chance(int per_mille);
};

// The comet random source: non-negative values from its own generator,
// independent of the C library's rand. Point comet_random at sim_comet_random
// to use it; its state can be read and set to take and restore a game.
void seed_comet_random(std::uint64_t seed);
int sim_comet_random();
std::uint64_t comet_random_state();
void set_comet_random_state(std::uint64_t state);
