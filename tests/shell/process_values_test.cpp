// The record of the process-wide values that tests and tools save and
// restore: it starts where the game starts, and it carries every field.

#include "support/test_support.hpp"

#include <cstdio>

namespace {

// Read while the program loads, before any test changes them: the values as
// the game's own definitions set them.
const PlayValues at_load = play_values();

TEST(PlayValues, StartValuesAreTheOnesTheGameStartsWith) {
    EXPECT_TRUE(at_load == start_play_values);
}

class ProcessValuesTest : public GameTest {};

TEST_F(ProcessValuesTest, SetsAndReadsBackEveryField) {
    std::FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    const ProcessValues odd{{{false, false, false, true}, true, 77, true}, trace, [] { return 3; }};
    set_process_values(odd);
    EXPECT_FALSE(weapons[0]);
    EXPECT_TRUE(weapons[3]);
    EXPECT_TRUE(ship_hit);
    EXPECT_EQ(hit_period_count, 77);
    EXPECT_TRUE(slow_comets);
    EXPECT_EQ(trace_file, trace);
    EXPECT_EQ(comet_random(), 3);

    const ProcessValues read = process_values();
    EXPECT_TRUE(read.play == odd.play);
    EXPECT_EQ(read.trace_file, trace);
    EXPECT_EQ(read.comet_random, odd.comet_random);
    set_process_values(start_process_values());
    std::fclose(trace);
}

} // namespace
