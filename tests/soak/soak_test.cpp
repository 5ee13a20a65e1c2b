// Long random play: the simulator drives the game's own pass and tick with
// a seeded stream of events and checks every invariant after every pass.
// One test per seed, so CTest can run them side by side.
//
// SOAK_TICKS (per seed) and SOAK_REFERENCE (mirror with the reference
// steps) are set by the build; COMETFALL_SOAK_TICKS in the environment
// overrides the ticks for a longer run by hand.

#include "runs.hpp"
#include "sim.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#ifndef SOAK_TICKS
#define SOAK_TICKS 100000
#endif
#ifndef SOAK_REFERENCE
#define SOAK_REFERENCE 1
#endif

namespace {

long long soak_ticks() {
    const char* text = std::getenv("COMETFALL_SOAK_TICKS");
    if (text != nullptr) {
        char* end = nullptr;
        const long long ticks = std::strtoll(text, &end, 10);
        if (end != text && *end == '\0' && ticks > 0) {
            return ticks;
        }
    }
    return SOAK_TICKS;
}

class Soak : public ::testing::TestWithParam<unsigned> {};

TEST_P(Soak, RandomPlayKeepsEveryInvariant) {
    const unsigned seed = GetParam();
    const long long ticks = soak_ticks();
    const auto start = std::chrono::steady_clock::now();
    const SimResult r = sim_run(seed, ticks, SOAK_REFERENCE != 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("seed %u%s, %.1f s: ", seed, SOAK_REFERENCE ? " with the reference steps" : "",
                seconds);
    print_counts(stdout, r.counts);
    ASSERT_TRUE(r.ok) << "violation: seed " << seed << " tick " << r.fail_tick << ": " << r.why
                      << "\n(replay: cometfall-sim --seed " << seed << " --ticks " << r.fail_tick
                      << (SOAK_REFERENCE ? " --reference" : "") << ")";
    EXPECT_EQ(r.ticks, ticks);
    // The run must have reached the deep parts of the game, or it proved little.
    if (ticks >= 50000) {
        EXPECT_GT(r.counts.rows_cleared, 0);
        EXPECT_GT(r.counts.blocks_started_falling, 0);
        EXPECT_GT(r.counts.lives_lost_comets, 0);
        EXPECT_GT(r.counts.lives_lost_blocks, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, Soak, ::testing::Values(1u, 2u, 3u, 4u));

} // namespace
