#include "played_boards.hpp"

#include "runs.hpp"

#include <cstdio>
#include <cstdlib>

const SimSnapshot* typical_boards() {
    static SimSnapshot* typical = nullptr;
    if (typical != nullptr) {
        return typical;
    }
    typical = new SimSnapshot[typical_count];
    int taken = 0;
    for (std::uint64_t seed = 1; taken < typical_count; ++seed) {
        // Random play through the game's own pass, every pass checked, as
        // the simulator plays.
        const RunningSim sim = start_sim(seed, false);
        Player player;
        player_start(player, seed);
        for (long long next = 3000; next <= 8000 && taken < typical_count; next += 1000) {
            if (!play_until(*sim, player, next)) {
                std::fprintf(stderr, "typical board, seed %llu tick %lld: %s\n",
                             static_cast<unsigned long long>(seed), sim->fail_tick, sim->why);
                std::exit(1);
            }
            take_snapshot(sim->game, typical[taken++]);
        }
    }
    return typical;
}

const SimSnapshot& worst_board() {
    static SimSnapshot* worst = nullptr;
    if (worst != nullptr) {
        return *worst;
    }
    worst = new SimSnapshot;
    GameState& g = worst->game;
    g = GameState{};
    init_game(g);
    // Mode 2: every live bullet moves by its slot's own step.
    g.weapon = 2;
    worst->values = SimValues{{{false, false, true, false}, false, 0, false}, 12345};
    // The ship in the middle of the board, touching a few blocks.
    g.ship.x = 400;
    g.ship.y = 300;
    // 50 bullets between the columns (no comet is hit), low enough to stay
    // in the window after the largest spread step of 260 pixels.
    for (int i = 0; i < bullet_count; ++i) {
        g.bullets[i].live = true;
        g.bullets[i].x = 40 + 40 * (i % 19);
        g.bullets[i].y = 560 - 4 * (i % 10);
    }
    // 20 live comets, one per column above the window; the other 20 records
    // hold columns too, so their placement attempts fail after the full scan.
    for (int i = 0; i < comet_count; ++i) {
        g.comets[i].x = iksy[i % comet_columns];
        g.comets[i].y = -560 + 20 * (i % comet_columns);
        g.comets[i].live = i < comet_columns;
    }
    // 300 resting blocks: every cell of columns 0 to 18 on its row centre,
    // registered, and column 19 resting between rows; 300 falling blocks
    // between the rows in every column.
    int slot = 0;
    for (int r = 0; r < grid_rows; ++r) {
        g.liniab[r].clear();
        g.liniaf[r].clear();
        for (int c = 0; c < grid_columns; ++c) {
            Block& b = g.block[slot++];
            b.active = true;
            b.resting = true;
            b.x = column_x(c);
            b.y = c < grid_columns - 1 ? row_y(r) : row_y(r) + (r < grid_rows - 1 ? -10 : 10);
            b.registered = c < grid_columns - 1;
            if (b.registered) {
                g.liniab[r].push_back({b.x, row_y(r)});
            } else {
                g.liniaf[r].push_back({column_x(c), row_y(r)});
            }
        }
        g.opad[r].solid = true;
    }
    for (int k = 0; k < 300; ++k) {
        Block& b = g.block[slot++];
        b.active = true;
        b.resting = false;
        b.registered = false;
        b.x = column_x(k % grid_columns);
        b.y = row_y(k / grid_columns) - 10; // passes no row centre this tick
    }
    return *worst;
}
