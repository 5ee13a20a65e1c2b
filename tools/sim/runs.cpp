/*
 * Feeds the random player's events into a simulator one pass at a time, each chosen from the game
 * as the last pass left it.
 */
#include "runs.hpp"

bool play_until(Sim& sim, Player& player, long long ticks) {
    ALLEGRO_EVENT ev;
    ALLEGRO_MOUSE_STATE state;
    bool empty = false;
    while (!sim.failed && sim.counts.ticks < ticks) {
        player_next(player, sim.game, ev, state, empty);
        sim_pass(sim, ev, state, empty);
    }
    return !sim.failed;
}

SimResult sim_run(std::uint64_t seed, long long ticks, bool reference) {
    const RunningSim sim = start_sim(seed, reference);
    Player player;
    player_start(player, seed);
    play_until(*sim, player, ticks);
    // The result takes copies, the text included, because the simulator is stopped and freed on
    // return.
    SimResult result{};
    result.ok = !sim->failed;
    result.seed = seed;
    result.ticks = sim->counts.ticks;
    result.fail_tick = sim->fail_tick;
    std::snprintf(result.why, sizeof result.why, "%s", sim->why);
    result.counts = sim->counts;
    return result;
}
