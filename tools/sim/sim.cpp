/*
 * Plays each event through the real game, then through a mirror that starts from the same state
 * and values, and ends the run at the first difference or broken rule. sim_start replaces the
 * process-wide values with its own, so sim_stop has to follow to put them back. Between them
 * sim_pass does the work: it copies the state, runs both passes, checks them and adds up the
 * figures. A snapshot pairs a GameState with the game-wide values, because the state alone does
 * not fix which comets come next.
 */
#include "sim.hpp"

#include "checks.hpp"
#include "random.hpp"
#include "reference.hpp"

#include <cstdarg>

void sim_start(Sim& sim, std::uint64_t seed, bool reference) {
    sim.game = GameState{};
    sim.mirror = GameState{};
    sim.steps = reference ? reference_steps() : game_steps();
    sim.counts = SimCounts{};
    sim.seed = seed;
    sim.failed = false;
    sim.fail_tick = 0;
    sim.fail_pass = 0;
    sim.why[0] = '\0';
    // Each stream is given a tap and a buffer that live inside sim, so sim has to stay at the same
    // address until sim_stop.
    sim.trace = open_trace_tap(sim.tap, sim.trace_buffer, sizeof sim.trace_buffer);
    sim.mirror_trace = open_trace_tap(sim.mirror_tap, sim.mirror_buffer, sizeof sim.mirror_buffer);
    // Read before the next call replaces them; afterwards sim_stop would only put the simulator's
    // own values back.
    sim.saved = process_values();
    set_process_values({start_play_values, sim.trace, sim_comet_random});
    // The arithmetic wraps at 64 bits, and seed 0 starts the source at 0x1234567. It is seeded
    // before init_game so that a draw made there would already follow the seed.
    seed_comet_random(seed * 0x2545f4914f6cdd1dULL + 0x1234567ULL);
    init_game(sim.game);
    // Tested last, when every field is set, so sim_stop works after a failed start as well.
    // sim_pass then refuses to run.
    if (sim.trace == nullptr || sim.mirror_trace == nullptr) {
        sim.failed = true;
        std::snprintf(sim.why, sizeof sim.why, "could not open the trace tap");
    }
}

// The process values go back first, so they no longer hold the simulator's stream when it is
// closed. Setting the pointers to null keeps a second call from closing a stream twice.
void sim_stop(Sim& sim) {
    set_process_values(sim.saved);
    if (sim.trace != nullptr) {
        std::fclose(sim.trace);
        sim.trace = nullptr;
    }
    if (sim.mirror_trace != nullptr) {
        std::fclose(sim.mirror_trace);
        sim.mirror_trace = nullptr;
    }
}

void StopSim::operator()(Sim* sim) const {
    sim_stop(*sim);
    delete sim;
}

RunningSim start_sim(std::uint64_t seed, bool reference) {
    RunningSim sim(new Sim);
    sim_start(*sim, seed, reference);
    return sim;
}

// Records the failure and returns false, so that a check can end with it in one statement.
// sim_pass counts the pass before running it, so a violation in the very first tick gives
// fail_tick 1. A message longer than sim.why is cut short.
static bool violation(Sim& sim, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(sim.why, sizeof sim.why, format, args);
    va_end(args);
    sim.failed = true;
    sim.fail_tick = sim.counts.ticks;
    sim.fail_pass = sim.counts.passes;
    return false;
}

// A pass without a tick must write nothing; a tick writes one position, then at most one "col".
static bool check_trace(Sim& sim, bool timer) {
    const TraceTap& tap = sim.tap;
    if (tap.others != 0) {
        return violation(sim, "the trace holds a line that is neither a position nor \"col\"");
    }
    if (!timer) {
        if (tap.pass_positions != 0 || tap.pass_cols != 0) {
            return violation(sim, "a pass without a tick wrote %d position and %d col lines",
                             tap.pass_positions, tap.pass_cols);
        }
        return true;
    }
    if (tap.pass_positions != 1 || tap.pass_cols > 1 || tap.col_before_position) {
        return violation(sim, "a tick wrote %d position and %d col lines%s", tap.pass_positions,
                         tap.pass_cols, tap.col_before_position ? ", col first" : "");
    }
    // The ship is read after the pass, so a tick must not move it once its position line is
    // written.
    if (tap.last_x != sim.game.ship.x || tap.last_y != sim.game.ship.y) {
        return violation(sim, "the tick wrote %d:%d with the ship at %d:%d", tap.last_x, tap.last_y,
                         sim.game.ship.x, sim.game.ship.y);
    }
    const TraceTap& other = sim.mirror_tap;
    if (other.pass_positions != tap.pass_positions || other.pass_cols != tap.pass_cols ||
        other.last_x != tap.last_x || other.last_y != tap.last_y) {
        return violation(sim, "the mirrored tick wrote a different trace");
    }
    return true;
}

// The mirror leaves the same game and the same game-wide values as the pass.
static bool check_mirror(Sim& sim, bool values_agree) {
    if (!values_agree) {
        return violation(sim, "the pass and its mirror leave different game-wide values");
    }
    char why[200];
    if (!same_game(sim.game, sim.mirror, why, sizeof why)) {
        return violation(sim, "the pass and its mirror (tools/sim/mirror.cpp) differ: %s", why);
    }
    return true;
}

// Passes without a tick leave the comets, the blocks and the rows as they
// were (check_mirror shows it): they need only the cheaper checks.
static bool check_invariants(Sim& sim, bool timer) {
    char why[200];
    if (!(timer ? check_state(sim.game, why, sizeof why)
                : check_loop_values(sim.game, why, sizeof why))) {
        return violation(sim, "%s", why);
    }
    return true;
}

// Every life lost to a comet wrote one "col"; the rest went to blocks.
static bool check_lives(Sim& sim, int lives_before, const PassFigures& f) {
    if (sim.tap.pass_cols != f.lives_comets) {
        return violation(sim, "%d col lines for %d lives lost to comets", sim.tap.pass_cols,
                         f.lives_comets);
    }
    // One "col" line and one life lost to a block need a drop of 2; any other figure means a life
    // changed without being counted.
    const int lost = lives_drop(lives_before, sim.game.ship.lives);
    if (lost != f.lives_comets + f.lives_blocks) {
        return violation(sim, "lives fell by %d: %d to comets and %d to blocks", lost,
                         f.lives_comets, f.lives_blocks);
    }
    return true;
}

static bool check_frame_due(Sim& sim, bool timer) {
    if (timer && !sim.game.redraw) {
        return violation(sim, "a tick left no frame due");
    }
    return true;
}

// The real pass, through handle_event, with its trace in sim.tap.
static void real_pass(Sim& sim) {
    reset_pass(sim.tap);
    trace_file = sim.trace;
    handle_event(sim.game);
    // Pushes buffered lines through to the tap; without it check_trace could count too few.
    std::fflush(sim.trace);
}

// The mirror of the pass on sim.mirror, from the game-wide values the pass
// started with, its trace in sim.mirror_tap. Returns the values it leaves;
// the values are then put back as the real pass left them.
static SimValues mirrored_pass(Sim& sim, const SimValues& before, PassFigures& f) {
    const SimValues after = sim_values();
    // Winds the comet random source back too, so the mirror draws the same columns and heights as
    // the real pass did.
    set_sim_values(before);
    reset_pass(sim.mirror_tap);
    trace_file = sim.mirror_trace;
    mirror_pass(sim.mirror, sim.steps, f);
    std::fflush(sim.mirror_trace);
    trace_file = sim.trace;
    const SimValues mirrored = sim_values();
    // Without this the next real pass would go on from the mirror's values, and a difference
    // between the two would leak into the game.
    set_sim_values(after);
    return mirrored;
}

// Adds what the pass did to the run's figures.
static void tally(SimCounts& c, const GameState& game, const PassFigures& f) {
    // Reached only when every check has passed, so a failing pass is counted in passes and ticks
    // but adds nothing to these figures.
    c.bullets_fired += f.fired;
    c.comets_placed += f.placed;
    c.comets_shot += f.shot;
    c.lives_lost_comets += f.lives_comets;
    c.comets_landed += f.landed;
    c.rows_cleared += f.cleared;
    c.blocks_started_falling += f.started_falling;
    c.lives_lost_blocks += f.lives_blocks;
    c.weapon_changes += f.weapon_changed ? 1 : 0;
    c.slow_toggles += f.slow_toggled ? 1 : 0;
    const int alive = active_blocks(game.block, block_count);
    int falling = 0;
    for (const Block& b : game.block) {
        falling += (b.active && !b.resting) ? 1 : 0;
    }
    // Overwritten on each pass, unlike the maxima, so it ends as the number after the last good
    // pass.
    c.blocks_alive = alive;
    c.max_blocks_alive = alive > c.max_blocks_alive ? alive : c.max_blocks_alive;
    c.max_blocks_falling = falling > c.max_blocks_falling ? falling : c.max_blocks_falling;
    const int live = live_comets(game.comets, comet_count);
    c.max_comets_live = live > c.max_comets_live ? live : c.max_comets_live;
}

bool sim_pass(Sim& sim, const ALLEGRO_EVENT& ev, const ALLEGRO_MOUSE_STATE& state,
              bool queue_empty_after) {
    if (sim.failed) {
        return false;
    }
    const bool timer = ev.type == ALLEGRO_EVENT_TIMER;
    ++sim.counts.passes;
    if (timer) {
        ++sim.counts.ticks;
    }
    sim.game.ev = ev;
    sim.game.state = state;
    // Copied once the event and mouse state are in place, so both passes see the same input. The
    // copy is made afresh each time, so the mirror carries nothing over from earlier passes.
    sim.mirror = sim.game;
    const SimValues before = sim_values();
    const int lives_before = sim.game.ship.lives;

    real_pass(sim);
    PassFigures f{};
    const SimValues after = sim_values();
    const bool values_agree = mirrored_pass(sim, before, f) == after;

    // The order matters: check_invariants relies on the mirror having agreed when there was no
    // tick, and check_lives uses figures the mirror counted. The chain stops at the first failure,
    // so sim.why keeps the first message.
    if (!(check_mirror(sim, values_agree) && check_trace(sim, timer) &&
          check_invariants(sim, timer) && check_lives(sim, lives_before, f) &&
          check_frame_due(sim, timer))) {
        return false;
    }
    // Cleared only after check_frame_due has looked at it. When more events wait, the flag stays
    // set into the next pass.
    if (queue_empty_after && sim.game.redraw) {
        sim.game.redraw = false; // the frame the loop would draw now
    }
    tally(sim.counts, sim.game, f);
    return true;
}

// --- Snapshots ---------------------------------------------------------------

SimValues sim_values() {
    return SimValues{play_values(), comet_random_state()};
}

void set_sim_values(const SimValues& values) {
    set_play_values(values.play);
    set_comet_random_state(values.random_state);
}

void take_snapshot(const GameState& game, SimSnapshot& out) {
    out.game = game;
    out.values = sim_values();
}

void restore_snapshot(const SimSnapshot& snapshot, GameState& game) {
    game = snapshot.game;
    set_sim_values(snapshot.values);
}

// sim_start comes first because it resets the game and the play values. The snapshot's
// random_state is left out, so one position can be played on in different ways with different
// seeds; restore_snapshot is the call that brings back the same comets.
void sim_start_at(Sim& sim, const SimSnapshot& snapshot, std::uint64_t seed, bool reference) {
    sim_start(sim, seed, reference);
    sim.game = snapshot.game;
    set_play_values(snapshot.values.play);
}

RunningSim start_sim_at(const SimSnapshot& snapshot, std::uint64_t seed, bool reference) {
    RunningSim sim(new Sim);
    sim_start_at(*sim, snapshot, seed, reference);
    return sim;
}

void print_counts(std::FILE* out, const SimCounts& c) {
    std::fprintf(out,
                 "ticks %lld, passes %lld, comets placed %lld, shot %lld, landed %lld, "
                 "rows cleared %lld, blocks started falling %lld, lives lost %lld to comets and "
                 "%lld to blocks, bullets fired %lld, weapon changes %lld, slow toggles %lld, "
                 "blocks alive %d (max %d, max falling %d), max live comets %d\n",
                 c.ticks, c.passes, c.comets_placed, c.comets_shot, c.comets_landed, c.rows_cleared,
                 c.blocks_started_falling, c.lives_lost_comets, c.lives_lost_blocks,
                 c.bullets_fired, c.weapon_changes, c.slow_toggles, c.blocks_alive,
                 c.max_blocks_alive, c.max_blocks_falling, c.max_comets_live);
}
