// The simulator's own checks: each kind of broken state, trace and pass is
// caught, runs are reproducible, and random play reaches the parts of the
// game that only long play reaches.

#include "checks.hpp"
#include "player.hpp"
#include "random.hpp"
#include "reference.hpp"
#include "runs.hpp"
#include "sim.hpp"
#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace {

// A fresh game (GameTest) to break.
class StateCheck : public GameTest {
  protected:
    // Runs the check; returns "" when the state holds, else the complaint.
    std::string complaint() {
        char why[256] = "";
        return check_state(game, why, sizeof why) ? "" : why;
    }
};

TEST_F(StateCheck, AcceptsTheStartState) {
    EXPECT_EQ(complaint(), "");
}

// A state the game can reach: blocks on the bottom row, a comet in flight,
// mode 3, the post-hit period running.
TEST_F(StateCheck, AcceptsAPlayedState) {
    GameState& g = game;
    for (int c = 0; c < 3; ++c) {
        g.block[c].active = true;
        g.block[c].x = column_x(c);
        g.block[c].y = row_y(0);
        g.liniab[0].push_back({column_x(c), row_y(0)});
        g.liniaf[0].erase(g.liniaf[0].find_x(column_x(c)));
    }
    g.comets[0].live = true;
    g.comets[0].x = column_x(7);
    g.comets[0].y = 1234567; // missed the rows long ago: it falls forever
    for (int i = 0; i < 3; ++i) {
        cycle_weapon(g.weapon);
    }
    ship_hit = true;
    hit_period_count = 119;
    g.bg_y = 598;
    EXPECT_EQ(complaint(), "");
}

struct BrokenCase : NamedCase<BrokenCase> {
    std::function<void(GameState&)> breakit;
    const char* expected; // part of the complaint
};

class StateCheckCatches : public StateCheck, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(StateCheckCatches, TheFault) {
    GetParam().breakit(game);
    const std::string why = complaint();
    EXPECT_NE(why.find(GetParam().expected), std::string::npos) << "complaint: \"" << why << "\"";
}

const BrokenCase broken_cases[] = {
    {"CellInBothLists",
     [](GameState& g) {
         g.liniab[3].push_back({column_x(4), row_y(3)});
         g.liniaf[3].erase(0);
     },
     "row 3 lists the cell"},
    {"CellInNeitherList", [](GameState& g) { g.liniaf[5].erase(7); },
     "row 5 lists 0 occupied + 19"},
    {"CellTwiceOccupied",
     [](GameState& g) {
         list_occupied(g, column_x(2), row_y(0));
         g.liniab[0].push_back({column_x(2), row_y(0)});
         g.liniaf[0].erase(0);
     },
     "row 0 lists the cell {100, 580} twice"},
    {"OccupiedListUnsorted",
     [](GameState& g) {
         list_occupied(g, column_x(2), row_y(1));
         list_occupied(g, column_x(9), row_y(1));
         std::swap(g.liniab[1][0], g.liniab[1][1]);
     },
     "liniab[1] is not sorted"},
    {"PointOfAnotherRow",
     [](GameState& g) {
         g.liniaf[2][0] = {column_x(0), row_y(3)};
     },
     "row 2 lists the point"},
    {"RowTableChanged", [](GameState& g) { g.linie[4][19][0] = 781; }, "linie[4][19]"},
    {"CometsShareAColumn",
     [](GameState& g) {
         for (int i : {3, 8}) {
             g.comets[i].live = true;
             g.comets[i].x = column_x(6);
             g.comets[i].y = -100 - 40 * i;
         }
     },
     "shares x 260"},
    {"CometBetweenColumns",
     [](GameState& g) {
         g.comets[0].live = true;
         g.comets[0].x = 41;
     },
     "not a column centre"},
    {"TwoWeaponFlags", [](GameState&) { weapons[2] = true; }, "weapons {1 0 1 0}"},
    {"FlagNotTheWeapon", [](GameState& g) { g.weapon = 1; }, "with weapon 1"},
    {"BackgroundOdd", [](GameState& g) { g.bg_y = 31; }, "bg_y is 31"},
    {"BackgroundPastTheWindow", [](GameState& g) { g.bg_y = 600; }, "bg_y is 600"},
    {"PeriodPastItsEnd",
     [](GameState&) {
         ship_hit = true;
         hit_period_count = 120;
     },
     "hit_period_count 120"},
    {"PeriodCountNegative",
     [](GameState&) {
         ship_hit = true;
         hit_period_count = -1;
     },
     "hit_period_count -1"},
    {"BlockBetweenColumns",
     [](GameState& g) {
         g.block[9].active = true;
         g.block[9].x = 30;
         g.block[9].y = 580;
     },
     "block 9 at {30, 580}"},
    {"BlockBelowTheBottomRow",
     [](GameState& g) {
         g.block[0].active = true;
         g.block[0].x = 20;
         g.block[0].y = 585;
     },
     "block 0 at {20, 585}"},
    {"RegisteredBlockInAFreeCell",
     [](GameState& g) { put_block(g.block[4], column_x(3), row_y(2), true, true); },
     "block 4 at {140, 500} is registered in no listed cell"},
    {"RegisteredBlockBetweenRows",
     [](GameState& g) { put_block(g.block[5], column_x(0), row_y(1) + block_fall_px, true, true); },
     "block 5 at {20, 545} is registered in no listed cell"},
};

INSTANTIATE_TEST_SUITE_P(Faults, StateCheckCatches, ::testing::ValuesIn(broken_cases), case_name);

TEST_F(StateCheck, SameGameNamesTheFirstDifference) {
    GameState* other = new GameState(game);
    char why[256] = "";
    EXPECT_TRUE(same_game(game, *other, why, sizeof why)) << why;
    other->block[17].registered = true;
    EXPECT_FALSE(same_game(game, *other, why, sizeof why));
    EXPECT_NE(std::string(why).find("block 17 differs"), std::string::npos) << why;
    *other = game;
    other->liniaf[6].erase(3);
    other->liniaf[6].push_back(game.liniaf[6][3]); // same cells, another order
    EXPECT_FALSE(same_game(game, *other, why, sizeof why));
    EXPECT_NE(std::string(why).find("liniaf[6] differs"), std::string::npos) << why;
    delete other;
}

// --- The trace tap -------------------------------------------------------------

TEST(TraceTap, SortsTheLinesOfAPass) {
    static TraceTap tap;
    static char buffer[64];
    std::FILE* file = open_trace_tap(tap, buffer, sizeof buffer);
    ASSERT_NE(file, nullptr);
    std::fputs("400:300\n", file);
    std::fflush(file);
    std::fputs("col\n", file);
    std::fputs("-20:-32768\n", file);
    std::fflush(file);
    EXPECT_EQ(tap.positions, 2);
    EXPECT_EQ(tap.cols, 1);
    EXPECT_EQ(tap.others, 0);
    EXPECT_EQ(tap.pass_positions, 2);
    EXPECT_EQ(tap.pass_cols, 1);
    EXPECT_FALSE(tap.col_before_position);
    EXPECT_EQ(tap.last_x, -20);
    EXPECT_EQ(tap.last_y, -32768);

    reset_pass(tap);
    std::fputs("col\n", file); // before any position line of the pass
    for (const char* junk :
         {"400:\n", ":300\n", "4 00:300\n", "400:300x\n", "coll\n", "99999999999:1\n", "\n"}) {
        std::fputs(junk, file);
    }
    std::fflush(file);
    EXPECT_TRUE(tap.col_before_position);
    EXPECT_EQ(tap.others, 7);
    EXPECT_EQ(tap.pass_positions, 0);
    std::fclose(file);
}

// --- Whole passes ----------------------------------------------------------------

// A mirror whose spawn step draws one random value too many: the real pass
// and the mirror part at the first tick.
void spawn_one_draw_too_many(Comet comets[], int count) {
    spawn_comets(comets, count);
    comet_random();
}

TEST(SimPass, CatchesAMirrorThatDiffers) {
    const RunningSim sim = start_sim(5, false);
    sim->steps.spawn = spawn_one_draw_too_many;
    ALLEGRO_EVENT timer{};
    timer.type = ALLEGRO_EVENT_TIMER;
    ALLEGRO_MOUSE_STATE state{};
    EXPECT_FALSE(sim_pass(*sim, timer, state, true));
    EXPECT_TRUE(sim->failed);
    EXPECT_EQ(sim->fail_tick, 1);
    EXPECT_NE(std::string(sim->why).find("game-wide values"), std::string::npos) << sim->why;
    EXPECT_FALSE(sim_pass(*sim, timer, state, true)); // stays failed
}

// The trace stream the game writes to is the simulator's while it runs, and
// the previous one again afterwards.
TEST(SimPass, CountsTheTraceOfEachTick) {
    std::FILE* before = trace_file;
    RunningSim sim = start_sim(9, false);
    EXPECT_EQ(trace_file, sim->trace);
    ALLEGRO_EVENT ev{};
    ALLEGRO_MOUSE_STATE state{};
    ev.type = ALLEGRO_EVENT_MOUSE_AXES;
    ev.mouse.x = 123;
    ev.mouse.y = -45;
    ASSERT_TRUE(sim_pass(*sim, ev, state, false)) << sim->why;
    EXPECT_EQ(sim->tap.positions, 0);
    ev = ALLEGRO_EVENT{};
    ev.type = ALLEGRO_EVENT_TIMER;
    for (int t = 0; t < 3; ++t) {
        ASSERT_TRUE(sim_pass(*sim, ev, state, true)) << sim->why;
    }
    EXPECT_EQ(sim->tap.positions, 3);
    EXPECT_EQ(sim->tap.last_x, 123);
    EXPECT_EQ(sim->tap.last_y, -45);
    EXPECT_EQ(sim->counts.ticks, 3);
    EXPECT_EQ(sim->counts.passes, 4);
    sim.reset(); // stops it
    EXPECT_EQ(trace_file, before);
}

// A game taken in the middle of play and put back: the same game, the
// game-wide values and the random source included, so play goes on alike.
TEST(SimSnapshot, PutsTheGameBack) {
    const RunningSim sim = start_sim(21, false);
    Player player;
    player_start(player, 21);
    ASSERT_TRUE(play_until(*sim, player, 3000)) << sim->why;
    SimSnapshot* taken = new SimSnapshot;
    take_snapshot(sim->game, *taken);
    GameState* later = new GameState;
    *later = sim->game;
    run_tick(*later); // moves the game, the random source and perhaps the period on
    cycle_weapon(later->weapon);
    slow_comets = !slow_comets;
    restore_snapshot(*taken, *later);
    char why[256] = "";
    EXPECT_TRUE(same_game(*later, sim->game, why, sizeof why)) << why;
    EXPECT_EQ(comet_random_state(), taken->values.random_state);
    EXPECT_TRUE(play_values() == taken->values.play);
    EXPECT_TRUE(check_state(*later, why, sizeof why)) << why;
    delete later;
    delete taken;
}

// The step-by-step tick without figures, as the benchmarks time it, is
// run_tick, with the game's steps and with the reference ones: from games of
// random play, 500 ticks each way, compared after every tick.
TEST(MirrorTick, WithoutFiguresIsRunTick) {
    const RunningSim sim = start_sim(4, false);
    Player player;
    player_start(player, 4);
    GameState* ticked = new GameState;
    GameState* mirrored = new GameState;
    for (const long long at : {3000, 6000}) {
        ASSERT_TRUE(play_until(*sim, player, at)) << sim->why;
        const SimValues start = sim_values();
        for (const StepFunctions& steps : {game_steps(), reference_steps()}) {
            *ticked = sim->game;
            *mirrored = sim->game;
            SimValues ticked_values = start;
            SimValues mirrored_values = start;
            for (int t = 1; t <= 500; ++t) {
                set_sim_values(ticked_values);
                run_tick(*ticked);
                ticked_values = sim_values();
                set_sim_values(mirrored_values);
                mirror_tick(*mirrored, steps, nullptr);
                mirrored_values = sim_values();
                char why[256] = "";
                ASSERT_TRUE(same_game(*ticked, *mirrored, why, sizeof why))
                    << "tick " << at << " + " << t << ": " << why;
                ASSERT_TRUE(ticked_values == mirrored_values) << "tick " << at << " + " << t;
            }
        }
        set_sim_values(start);
    }
    delete mirrored;
    delete ticked;
}

// --- Whole runs ------------------------------------------------------------------

TEST(SimRun, IsReproducible) {
    const SimResult a = sim_run(7, 4000, false);
    const SimResult b = sim_run(7, 4000, false);
    const SimResult c = sim_run(8, 4000, false);
    ASSERT_TRUE(a.ok) << a.why;
    ASSERT_TRUE(c.ok) << c.why;
    EXPECT_EQ(std::memcmp(&a.counts, &b.counts, sizeof a.counts), 0);
    EXPECT_NE(std::memcmp(&a.counts, &c.counts, sizeof a.counts), 0);
}

// Random play must reach what only long play reaches: landings, full rows,
// falling blocks, hits by comets and by blocks, every weapon mode.
TEST(SimRun, ReachesTheDeepStates) {
    const SimResult r = sim_run(3, 30000, false);
    ASSERT_TRUE(r.ok) << "seed 3 tick " << r.fail_tick << ": " << r.why;
    const SimCounts& c = r.counts;
    EXPECT_EQ(c.ticks, 30000);
    EXPECT_GT(c.passes, c.ticks);
    EXPECT_GT(c.comets_landed, 300);
    EXPECT_GT(c.rows_cleared, 5);
    EXPECT_GT(c.blocks_started_falling, 100);
    EXPECT_GT(c.max_blocks_falling, 10);
    EXPECT_GT(c.lives_lost_comets, 5);
    EXPECT_GT(c.lives_lost_blocks, 5);
    EXPECT_GT(c.comets_shot, 20);
    EXPECT_GT(c.weapon_changes, 8);
    EXPECT_GT(c.slow_toggles, 0);
}

// The reference steps and the game's give the same game, pass by pass.
TEST(SimRun, ReferenceStepsAgreeWithTheGame) {
    const SimResult r = sim_run(11, 5000, true);
    EXPECT_TRUE(r.ok) << "seed 11 tick " << r.fail_tick << ": " << r.why;
    EXPECT_GT(r.counts.comets_landed, 0);
}

// drop_blocks against its reference version on crowded random boards: blocks in
// four cells of three columns, on the row centres and 5 px above them, so
// that cells hold several blocks and falling blocks settle in chains, in
// every order of slots, while rows let go at random. Random play reaches
// such boards only now and then.
TEST(SimRun, DropBlocksAgreesWithItsReferenceOnCrowdedBoards) {
    SimRng rng{31};
    GameState* fast = new GameState;
    GameState* reference = new GameState;
    long long settled = 0;  // on a block, not on the bottom
    long long in_chain = 0; // on a block that was falling itself
    long long passed = 0;   // still falling, one cell above a block settled too late
    for (int board = 0; board < 1000; ++board) {
        *fast = GameState{};
        init_game(*fast);
        const int blocks = rng.between(1, block_count);
        for (int i = 0; i < blocks; ++i) {
            Block& b = fast->block[i];
            b.active = rng.chance(900);
            b.resting = rng.chance(500);
            b.registered = rng.chance(500);
            b.x = column_x(rng.below(3));
            b.y = row_y(rng.below(4)) - block_fall_px * rng.below(2);
        }
        for (int r = 0; r < grid_rows; ++r) {
            fast->opad[r].solid = rng.chance(700);
            if (rng.chance(500)) { // only whether the list is empty counts here
                fast->liniab[r].push_back(fast->liniaf[r][0]);
                fast->liniaf[r].erase(0);
            }
        }
        *reference = *fast;
        bool was_falling[block_count];
        for (int i = 0; i < block_count; ++i) {
            was_falling[i] = fast->block[i].active && !fast->block[i].resting;
        }
        drop_blocks(fast->block, block_count, fast->opad, fast->liniab, fast->tab);
        ref_drop_blocks(reference->block, block_count, reference->opad, reference->liniab,
                        reference->tab);
        char why[256] = "";
        ASSERT_TRUE(same_game(*fast, *reference, why, sizeof why))
            << "board " << board << ": " << why;

        const Block* after = fast->block;
        for (int j = 0; j < block_count; ++j) {
            if (!was_falling[j] || (after[j].resting && after[j].y == bottom_row_y)) {
                continue;
            }
            for (int k = 0; k < block_count; ++k) {
                if (was_falling[k] && after[k].resting && after[k].x == after[j].x &&
                    after[k].y == after[j].y + cell_px) {
                    ++(after[j].resting ? in_chain : passed);
                    break;
                }
            }
            settled += after[j].resting ? 1 : 0;
        }
    }
    EXPECT_GT(settled, 10000);
    EXPECT_GT(in_chain, 1000);
    EXPECT_GT(passed, 20);
    delete reference;
    delete fast;
}

} // namespace
