#pragma once

// The values outside GameState that the game's operations read and write
// directly, as records that can be saved, reset and put back in one go. The
// game itself has no need to: it starts from their definitions and plays one
// game. Tests, the simulator and the benchmarks, which run many games in one
// process, do it here.

#include "comets/collisions.hpp" // trace_file
#include "comets/comets.hpp"     // slow_comets, comet_random
#include "ship/bullets.hpp"      // weapons
#include "ship/ship.hpp"         // ship_hit, hit_period_count

#include <cstdio>
#include <cstdlib>

// The four process-wide values of play: part of a game in progress as much
// as its GameState.
struct PlayValues {
    bool weapons[weapon_mode_count];
    bool ship_hit;
    int hit_period_count;
    bool slow_comets;

    bool operator==(const PlayValues&) const = default;
};

// As every game starts: weapon mode 0, no post-hit period, comets at full speed.
constexpr PlayValues start_play_values{{true, false, false, false}, false, 0, false};

// The play values with what the host of a game chooses: where the trace goes
// and where comet placement takes its random values.
struct ProcessValues {
    PlayValues play;
    std::FILE* trace_file;
    RandomSource comet_random;
};

// As the game starts on its own: the start play values, the trace on
// standard output, the C library's rand.
inline ProcessValues start_process_values() {
    return ProcessValues{start_play_values, stdout, std::rand};
}

// The play values as they are now.
inline PlayValues play_values() {
    PlayValues values{{}, ship_hit, hit_period_count, slow_comets};
    for (int m = 0; m < weapon_mode_count; ++m) {
        values.weapons[m] = weapons[m];
    }
    return values;
}

// Sets all four.
inline void set_play_values(const PlayValues& values) {
    for (int m = 0; m < weapon_mode_count; ++m) {
        weapons[m] = values.weapons[m];
    }
    ship_hit = values.ship_hit;
    hit_period_count = values.hit_period_count;
    slow_comets = values.slow_comets;
}

// Everything process-wide as it is now.
inline ProcessValues process_values() {
    return ProcessValues{play_values(), trace_file, comet_random};
}

// Sets all of it: the play values, the trace stream, the random source.
inline void set_process_values(const ProcessValues& values) {
    set_play_values(values.play);
    trace_file = values.trace_file;
    comet_random = values.comet_random;
}
