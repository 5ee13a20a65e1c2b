// Long games of the simulator's random player (tools/sim/player.hpp), every
// pass checked by the simulator (tools/sim/sim.hpp): the invariants of
// checks.hpp, the board's among them, hold whatever lands, clears, falls or
// hits the ship. The player spends long spells far from the board, where
// stacks grow and rows fill, and spells over it, shooting and being hit.

#include "player.hpp"
#include "runs.hpp"
#include "sim.hpp"

#include <gtest/gtest.h>

namespace {

class RandomPlay : public testing::TestWithParam<unsigned> {
  protected:
    void SetUp() override { sim = start_sim(GetParam(), false); }

    // Plays from the start of the game until `ticks` ticks have run.
    testing::AssertionResult play(long long ticks, SlowHabit habit) {
        Player player;
        player_start(player, GetParam(), habit);
        if (play_until(*sim, player, ticks)) {
            return testing::AssertionSuccess();
        }
        return testing::AssertionFailure()
               << "seed " << GetParam() << " tick " << sim->fail_tick << ": " << sim->why;
    }

    // Comets that missed every row and fall on below the window.
    int lost_comets() const {
        int n = 0;
        for (const Comet& c : sim->game.comets) {
            n += (c.live && c.y > window_h) ? 1 : 0;
        }
        return n;
    }

    RunningSim sim;
};

TEST_P(RandomPlay, RowListsStayWholeThroughClearsFallsAndHits) {
    ASSERT_TRUE(play(20'000, slow_careful));
    const SimCounts& c = sim->counts;
    EXPECT_GT(c.rows_cleared, 0);
    EXPECT_GT(c.blocks_started_falling, 0);
    EXPECT_GT(c.lives_lost_blocks, 0);
    RecordProperty("rows_cleared", static_cast<int>(c.rows_cleared));
    RecordProperty("blocks_started_falling", static_cast<int>(c.blocks_started_falling));
    RecordProperty("lives_lost_to_blocks", static_cast<int>(c.lives_lost_blocks));
    RecordProperty("most_blocks", c.max_blocks_alive);
}

INSTANTIATE_TEST_SUITE_P(GridSeeds, RandomPlay, testing::Values(1u, 7u, 2024u));

// Slow comets switched at random leave the row centres and fall forever,
// closing their columns; the board must stay whole all the same.
using RandomSlowPlay = RandomPlay;

TEST_P(RandomSlowPlay, RowListsStayWholeWithSlowCometsSwitching) {
    ASSERT_TRUE(play(10'000, slow_careless));
    EXPECT_GT(sim->counts.slow_toggles, 1);
    EXPECT_GT(lost_comets(), 0);
    EXPECT_GT(sim->counts.max_blocks_alive, 0);
    RecordProperty("slow_toggles", static_cast<int>(sim->counts.slow_toggles));
    RecordProperty("lost_comets", lost_comets());
}

INSTANTIATE_TEST_SUITE_P(GridSeeds, RandomSlowPlay, testing::Values(3u, 11u));

} // namespace
