#pragma once

// Headless simulator: drives the game's own loop pass (handle_event) and tick
// (run_tick) on a real GameState with a seeded stream of events, no window,
// and checks the game's invariants after every pass.
//
// Beside the real pass it runs the pass's mirror on a copy of the state: the
// same pass written out step by step in the order of the tick (mirror.hpp),
// with the game's own step functions or the reference versions of those the
// game runs in a faster form (reference.hpp). The two states must agree after
// every pass; the mirror also yields the exact per-step figures of the summary (landings,
// row clears, lives lost).
//
// This file is the run itself: start, one pass, stop, snapshots of a game.
// Its parts, each readable alone:
//   random.hpp     the seeded generator and the comet random source
//   trace_tap.hpp  reading the trace as the game writes it
//   checks.hpp     the invariants and the comparison of two states
//   mirror.hpp     the pass written out step by step
//   reference.hpp  the reference versions of the faster steps
//   player.hpp     the random player
// Above them all, runs.hpp: play_until, random play up to a tick, and
// sim_run, a whole run.
//
// The tests use the same player and invariants: the grid tests check their
// boards with check_board and play long random games (tests/grid); the soak
// tests run whole simulations (tests/soak). A new invariant goes in
// checks.cpp, once.
//
// One simulator runs at a time: it owns the process-wide game values, the
// trace stream and the comet random source while it runs.

#include "mirror.hpp"
#include "shell/game.hpp"
#include "shell/process_values.hpp"
#include "trace_tap.hpp"

#include <cstdint>
#include <cstdio>
#include <memory>

// What a run did, summed over its passes.
struct SimCounts {
    long long passes;
    long long ticks;
    long long comets_placed; // comets that became live in a tick
    long long comets_shot;   // freed by bullets
    long long comets_landed; // block slots filled by the landing step
    long long rows_cleared;
    long long blocks_started_falling;
    long long lives_lost_comets; // equals the "col" lines
    long long lives_lost_blocks;
    long long bullets_fired;
    long long weapon_changes;
    long long slow_toggles;
    int blocks_alive; // at the end
    int max_blocks_alive;
    int max_blocks_falling;
    int max_comets_live;
};

// One simulator, from sim_start to sim_stop.
struct Sim {
    GameState game;   // the real state, driven by handle_event
    GameState mirror; // the same pass, step by step (mirror_pass)
    StepFunctions steps;
    TraceTap tap;        // the real pass's trace
    TraceTap mirror_tap; // the mirror's trace
    std::FILE* trace;
    std::FILE* mirror_trace;
    char trace_buffer[256];
    char mirror_buffer[256];
    ProcessValues saved; // as they were before sim_start
    SimCounts counts;
    std::uint64_t seed;
    bool failed;
    long long fail_tick; // ticks run when the violation was seen
    long long fail_pass;
    char why[256];
};

// start_sim (below) is the usual way to run one; sim_start and sim_stop serve
// a Sim that lives elsewhere, as the fuzz target's does for the whole process.
//
// Saves the process-wide values and starts from the start values of play,
// builds the state with init_game, seeds the comet random source with the
// seed and points the trace at the tap.
// `reference` chooses the reference steps for the mirror.
void sim_start(Sim& sim, std::uint64_t seed, bool reference);

// One loop pass with this event and this polled mouse state: the real pass,
// its mirror, then every check. `queue_empty_after` stands for the loop's
// frame step: when true, a due frame counts as drawn (redraw is cleared).
// Returns false at the first violation (and from then on).
bool sim_pass(Sim& sim, const ALLEGRO_EVENT& ev, const ALLEGRO_MOUSE_STATE& state,
              bool queue_empty_after);

// Puts the process-wide values back as sim_start found them; closes the taps.
void sim_stop(Sim& sim);

// A running simulator and its one owner: start_sim makes and starts it, and
// the owner stops it and frees it when it goes, on every path (a failed
// assertion included), so that the trace stream never points at a closed
// tap. A Sim holds two games: it lives on the heap.
struct StopSim {
    void operator()(Sim* sim) const;
};
using RunningSim = std::unique_ptr<Sim, StopSim>;

RunningSim start_sim(std::uint64_t seed, bool reference);

// --- Snapshots ---------------------------------------------------------------

// What a simulated game depends on besides its GameState: the play values
// and the state of the comet random source.
struct SimValues {
    PlayValues play;
    std::uint64_t random_state;

    bool operator==(const SimValues&) const = default;
};

SimValues sim_values();
void set_sim_values(const SimValues& values);

// A whole game at one moment.
struct SimSnapshot {
    GameState game;
    SimValues values;
};

// Takes the game as it stands (the state given, the values as they are now).
void take_snapshot(const GameState& game, SimSnapshot& out);

// Puts the game back as the snapshot has it: the state and the values.
void restore_snapshot(const SimSnapshot& snapshot, GameState& game);

// sim_start, then the game of the snapshot instead of a fresh one; the comet
// random source goes on from `seed`.
void sim_start_at(Sim& sim, const SimSnapshot& snapshot, std::uint64_t seed, bool reference);

// start_sim, from the game of the snapshot.
RunningSim start_sim_at(const SimSnapshot& snapshot, std::uint64_t seed, bool reference);

// One line: the figures of a run.
void print_counts(std::FILE* out, const SimCounts& counts);
