// Placing comets: one attempt per free record per call, two random values per
// attempt (column, then height), refused by a held column or a live comet's height.

#include "comet_helpers.hpp"

#include <algorithm>
#include <random>
#include <set>

namespace {

// Scripts end with this value; reading it right after a call proves the call
// took every scripted value before it and none more.
constexpr int unused_value = 4242;

void expect_script_used_up() {
    EXPECT_EQ(comet_random(), unused_value) << "spawn_comets took a different number of values";
}

bool is_column_centre(int x) {
    return std::find(std::begin(iksy), std::end(iksy), x) != std::end(iksy);
}

} // namespace

TEST(CometInit, GivesEveryRecordItsStartingValues) {
    Comet comets[comet_count];
    for (Comet& comet : comets) {
        comet = Comet{7, 99, -99, true, 1, 5, 3, 4, true};
    }
    init_comets(comets, comet_count);
    for (const Comet& comet : comets) {
        EXPECT_EQ(comet.id, 2);
        EXPECT_EQ(comet.x, 0);
        EXPECT_EQ(comet.y, 0);
        EXPECT_FALSE(comet.live);
        EXPECT_EQ(comet.speed, 5);
        EXPECT_EQ(comet.reserved, 0);
        EXPECT_EQ(comet.boundx, 18);
        EXPECT_EQ(comet.boundy, 18);
        EXPECT_FALSE(comet.landed);
    }
}

class SpawnTest : public GameTest {};

TEST_F(SpawnTest, FirstCallPlacesOneCometAndRefusesTheColumnAndHeightClashes) {
    // Comet 0 takes column 5 at height 3; comet 1 draws column 25 mod 20 = 5
    // again; comet 2 draws a new column at comet 0's height; the rest draw column 5.
    script_random(
        concat({{5, 3, 25, 4, 6, 3}, attempts_in_column(comet_count - 3, 5), {unused_value}}));

    spawn_comets(game.comets, comet_count);

    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].x, 220);
    EXPECT_EQ(game.comets[0].y, -460);
    EXPECT_FALSE(game.comets[1].live); // column rule
    EXPECT_EQ(game.comets[1].x, 220);
    EXPECT_EQ(game.comets[1].y, -420);
    EXPECT_FALSE(game.comets[2].live); // height rule
    EXPECT_EQ(game.comets[2].x, 260);
    EXPECT_EQ(game.comets[2].y, -460);
    for (int i = 3; i < comet_count; ++i) {
        EXPECT_FALSE(game.comets[i].live) << "comet " << i;
        EXPECT_EQ(game.comets[i].x, 220) << "comet " << i;
        EXPECT_EQ(game.comets[i].y, -580) << "comet " << i;
    }
    EXPECT_EQ(live_comets(game.comets, comet_count), 1);
    expect_script_used_up();
}

TEST_F(SpawnTest, FirstValuePicksTheColumnAndSecondTheHeight) {
    struct Case {
        int column_value, height_value, x, y;
    };
    const Case cases[] = {
        {0, 0, 20, -580},
        {19, 14, 780, -20},
        {20, 15, 20, -580}, // both wrap around
        {3, 5, 140, -380},  // swapped values give a different place
        {5, 3, 220, -460},
        {2147483647, 2147483647, 300, -300}, // the largest rand value: 7 mod 20, 7 mod 15
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "values " << c.column_value << ", " << c.height_value);
        init_comets(game.comets, comet_count);
        script_random({c.column_value, c.height_value, unused_value});

        spawn_comets(game.comets, 1);

        EXPECT_TRUE(game.comets[0].live);
        EXPECT_EQ(game.comets[0].x, c.x);
        EXPECT_EQ(game.comets[0].y, c.y);
        expect_script_used_up();
    }
}

TEST_F(SpawnTest, FirstCallAfterStartUpAlwaysLeavesCometZeroLive) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        init_comets(game.comets, comet_count);
        std::srand(seed);

        spawn_comets(game.comets, comet_count);

        EXPECT_TRUE(game.comets[0].live);
    }
}

// Comet 0 draws column 5 (x 220) at height 3 (y -460) against one other record.
TEST_F(SpawnTest, ColumnRuleSeesEveryRecordAndHeightRuleOnlyLiveOnes) {
    struct Case {
        const char* other;
        int x, y;
        bool live;
        bool placed;
    };
    const Case cases[] = {
        {"live comet in the same column", 220, 100, true, false},
        {"flight ended in the same column", 220, 580, false, false},
        {"live comet at the same height", 300, -460, true, false},
        {"free record at the same height", 300, -460, false, true},
        {"record never placed", 0, 0, false, true},
        {"live comet in another column and height", 300, -455, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.other);
        init_comets(game.comets, comet_count);
        game.comets[1].x = c.x;
        game.comets[1].y = c.y;
        game.comets[1].live = c.live;
        // A free record 1 makes its own attempt after comet 0's, far away.
        const std::vector<int> other_attempt =
            c.live ? std::vector<int>{} : std::vector<int>{19, 14};
        script_random(concat({{5, 3}, other_attempt, {unused_value}}));

        spawn_comets(game.comets, 2);

        EXPECT_EQ(game.comets[0].live, c.placed);
        EXPECT_EQ(game.comets[0].x, 220); // kept whether placed or refused
        EXPECT_EQ(game.comets[0].y, -460);
        expect_script_used_up();
    }
}

TEST_F(SpawnTest, FreeRecordMayReturnToTheColumnItLastHeld) {
    ended(game.comets[0], 220, 580); // its own flight ended in column 5
    script_random({5, 3, unused_value});

    spawn_comets(game.comets, 1);

    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].x, 220);
    EXPECT_EQ(game.comets[0].y, -460);
    expect_script_used_up();
}

TEST_F(SpawnTest, RefusedAttemptClosesItsColumnForLaterAttemptsInTheSameCall) {
    fly(game.comets[0], 60, -300);
    // Comet 1 draws x 220 at comet 0's height and is refused; comet 2 then
    // draws x 220 at a free height, and comet 1's refused x still closes it.
    script_random({5, 7, 5, 0, unused_value});

    spawn_comets(game.comets, 3);

    EXPECT_FALSE(game.comets[1].live);
    EXPECT_EQ(game.comets[1].x, 220);
    EXPECT_EQ(game.comets[1].y, -300);
    EXPECT_FALSE(game.comets[2].live);
    EXPECT_EQ(game.comets[2].x, 220);
    EXPECT_EQ(game.comets[2].y, -580);
    expect_script_used_up();
}

TEST_F(SpawnTest, EveryFreeRecordGetsOneAttemptPerCallAndLiveOnesAreLeftAlone) {
    fly(game.comets[1], 60, 100);
    fly(game.comets[4], 700, 200);
    // Free records 0, 2, 3 and 5 in that order: placed at (100, -580);
    // refused, column 100 taken; refused, height -580 taken; placed at (180, -540).
    script_random({2, 0, 2, 1, 3, 0, 4, 1, unused_value});

    spawn_comets(game.comets, 6);

    const bool live_after_first[] = {true, true, false, false, true, true};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(game.comets[i].live, live_after_first[i]) << "comet " << i;
    }
    EXPECT_EQ(game.comets[1].x, 60);
    EXPECT_EQ(game.comets[1].y, 100);
    EXPECT_EQ(game.comets[4].x, 700);
    EXPECT_EQ(game.comets[4].y, 200);
    expect_script_used_up();

    // The next call tries only the two refused records again.
    script_random({6, 2, 7, 3, unused_value});

    spawn_comets(game.comets, 6);

    EXPECT_TRUE(game.comets[2].live);
    EXPECT_EQ(game.comets[2].x, 260);
    EXPECT_EQ(game.comets[2].y, -500);
    EXPECT_TRUE(game.comets[3].live);
    EXPECT_EQ(game.comets[3].x, 300);
    EXPECT_EQ(game.comets[3].y, -460);
    EXPECT_EQ(game.comets[0].x, 100); // placed records keep their place
    EXPECT_EQ(game.comets[5].x, 180);
    expect_script_used_up();
}

TEST_F(SpawnTest, WithEveryColumnHeldEveryAttemptFails) {
    std::vector<int> values;
    for (int k = 0; k < comet_columns; ++k) {
        fly(game.comets[k], iksy[k], 300 - 40 * k);
        values.push_back(k); // each free record draws a different column
        values.push_back(k % comet_heights);
    }
    values.push_back(unused_value);
    script_random(values);

    spawn_comets(game.comets, comet_count);

    for (int k = 0; k < comet_columns; ++k) {
        const Comet& refused = game.comets[comet_columns + k];
        EXPECT_FALSE(refused.live) << "comet " << comet_columns + k;
        EXPECT_EQ(refused.x, iksy[k]);
    }
    EXPECT_EQ(live_comets(game.comets, comet_count), comet_columns);
    expect_script_used_up();
}

// Many ticks of real random placement, with flights ending at random (shots,
// hits) or at the bottom: after every call each live comet sits on its own
// column centre.
TEST_F(SpawnTest, LiveCometsAlwaysHoldDistinctColumnCentres) {
    std::srand(2024);
    std::mt19937 fate(7);
    int placements = 0;
    for (int tick = 0; tick < 3000; ++tick) {
        bool was_live[comet_count];
        for (int i = 0; i < comet_count; ++i) {
            was_live[i] = game.comets[i].live;
        }

        spawn_comets(game.comets, comet_count);

        std::set<int> columns;
        for (int i = 0; i < comet_count; ++i) {
            const Comet& comet = game.comets[i];
            if (!comet.live) {
                continue;
            }
            placements += was_live[i] ? 0 : 1;
            ASSERT_TRUE(is_column_centre(comet.x)) << "tick " << tick << " comet " << i;
            ASSERT_TRUE(columns.insert(comet.x).second)
                << "tick " << tick << ": two live comets at x " << comet.x;
        }

        slow_comets = fate() % 50 == 0 ? !slow_comets : slow_comets;
        move_comets(game.comets, comet_count);
        for (Comet& comet : game.comets) {
            if (comet.live && (comet.y >= bottom_row_y || fate() % 40 == 0)) {
                comet.live = false;
            }
        }
    }
    // The run really did place comets over and over.
    EXPECT_GT(placements, 500);
}
