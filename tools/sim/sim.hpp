#pragma once

// Headless simulator: drives the game's own loop pass (handle_event) and tick
// (run_tick) on a real GameState with a seeded stream of events, no window,
// and checks the game's invariants after every pass.
//
// Beside the real pass it replays the same pass on a copy of the state, step
// by step in the order of the tick, through the public step functions (or
// through the plain reference versions of those the game runs in a faster
// form). The two states must agree after every pass; the replay also yields
// the exact per-step figures of the summary (landings, row clears, lives lost).
//
// One simulator runs at a time: it owns the process-wide game values and the
// comet random source while it runs.

#include "comets/collisions.hpp"
#include "shell/game.hpp"
#include "shell/process_values.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// --- Deterministic random numbers ------------------------------------------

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

// The comet random source used while a simulator runs: non-negative values
// from its own generator, independent of the C library's rand.
void seed_comet_random(std::uint64_t seed);
int sim_comet_random();
std::uint64_t comet_random_state();
void set_comet_random_state(std::uint64_t state);

// --- Trace capture -----------------------------------------------------------

// Reads the trace as the game writes it, line by line, without allocating.
struct TraceTap {
    char line[48];
    int length;
    bool overlong;            // the current line did not fit: not a game line
    long long positions;      // "x:y" lines
    long long cols;           // "col" lines
    long long others;         // anything else
    int last_x, last_y;       // the last position line
    bool col_before_position; // a "col" came while no position line preceded it in the pass
    // Since the last reset_pass: the lines of one pass.
    int pass_positions;
    int pass_cols;
};

// A stdio stream that feeds the tap; its buffer is the given static storage.
std::FILE* open_trace_tap(TraceTap& tap, char* buffer, std::size_t size);
void reset_pass(TraceTap& tap);

// --- The invariants ----------------------------------------------------------

// Checks the state as it stands between passes. Returns true when it holds;
// otherwise writes what is wrong into why.
bool check_state(const GameState& game, char* why, std::size_t why_size);

// The part of check_state about what a pass without a tick can change: the
// weapon flags, the scroll, the post-hit period, the ship and the bullets.
bool check_loop_values(const GameState& game, char* why, std::size_t why_size);

// Compares everything the game logic reads or writes (not the library
// handles, not the current event). Returns true when equal; otherwise names
// the first difference in why.
bool same_game(const GameState& a, const GameState& b, char* why, std::size_t why_size);

// --- The replay of one pass --------------------------------------------------

// The step functions the replay calls for the parts the game runs in a
// faster form: the game's own, or the plain reference versions (reference.hpp).
struct StepFunctions {
    void (*spawn)(Comet[], int);
    void (*land)(Block[], int, Comet[], int);
    void (*drop)(Block[], int, OpadRow[], const PointList[], const int[][2]);
};
StepFunctions game_steps();
StepFunctions reference_steps();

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

// --- The simulator -----------------------------------------------------------

struct Sim {
    GameState game;   // the real state, driven by handle_event
    GameState replay; // the same pass, step by step
    StepFunctions steps;
    TraceTap tap;        // the real pass's trace
    TraceTap replay_tap; // the replay's trace
    std::FILE* trace;
    std::FILE* replay_trace;
    char trace_buffer[256];
    char replay_buffer[256];
    ProcessValues saved; // as they were before sim_start
    SimCounts counts;
    std::uint64_t seed;
    bool failed;
    long long fail_tick; // ticks run when the violation was seen
    long long fail_pass;
    char why[256];
};

// Saves the process-wide values and starts from the start values of play,
// builds the state with init_game, seeds the comet random source with the
// seed and points the trace at the tap.
// `reference` chooses the plain reference steps for the replay.
void sim_start(Sim& sim, std::uint64_t seed, bool reference);

// One loop pass with this event and this polled mouse state: the real pass,
// the replay, then every check. `queue_empty_after` stands for the loop's
// frame step: when true, a due frame counts as drawn (redraw is cleared).
// Returns false at the first violation (and from then on).
bool sim_pass(Sim& sim, const ALLEGRO_EVENT& ev, const ALLEGRO_MOUSE_STATE& state,
              bool queue_empty_after);

// Puts the process-wide values back as sim_start found them; closes the taps.
void sim_stop(Sim& sim);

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

// --- Random play ---------------------------------------------------------------

// A player who moves the pointer in and far outside the window, presses and
// holds buttons 1 to 5, types, and switches away now and then. Part of the
// time the ship sits far away, so comets land, rows fill and clear and blocks
// fall.
struct Player {
    SimRng rng;
    int phase;       // what the player is doing now
    int phase_ticks; // ticks left in this phase
    int x, y;        // the pointer
    int held;        // buttons held, bit 0 = button 1
    int pending;     // events still to send before the next timer event
    int slow_ticks;  // ticks since slow comets were switched on
    bool slow_off;   // a press of button 3 to switch them off is on its way
};

void player_start(Player& player, std::uint64_t seed);

// The next event and the mouse state polled before it. Sets
// queue_empty_after when no other event waits behind this one.
void player_next(Player& player, const GameState& game, ALLEGRO_EVENT& ev,
                 ALLEGRO_MOUSE_STATE& state, bool& queue_empty_after);

// --- Whole runs ----------------------------------------------------------------

struct SimResult {
    bool ok;
    std::uint64_t seed;
    long long ticks;     // ticks run (up to the violation)
    long long fail_tick; // when !ok
    char why[256];
    SimCounts counts;
};

// Runs random play until `ticks` timer events have been handled, or until the
// first violation.
SimResult sim_run(std::uint64_t seed, long long ticks, bool reference);

// One line: the figures of a run.
void print_counts(std::FILE* out, const SimCounts& counts);
