// The bullet pool: shots, the three motions and the weapon-mode cycle.

#include "support/test_support.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

namespace {

using Motion = void (*)(Bullet[], int);

// Pairs a motion with a label, so that a failure inside a loop over the motions names the function
// that broke the rule.
struct NamedMotion {
    const char* name;
    Motion move;
};

// Rules that hold for every motion loop over this table; rules with amounts of their own use a
// local Case table instead. A motion added here must leave free slots alone, stay within its count
// and free a bullet that ends above the window.
const NamedMotion motions[] = {
    {"move_bullets", move_bullets},
    {"move_bullets_fast", move_bullets_fast},
    {"move_bullets_spread", move_bullets_spread},
};

class BulletTest : public GameTest {
  protected:
    // Works on a copy, so a test can fire from any position while game.ship stays where the
    // fixture put it. Fields other than x and y come from that ship.
    Ship ship_at(int x, int y) const {
        Ship ship = game.ship;
        ship.x = x;
        ship.y = y;
        return ship;
    }
};

TEST_F(BulletTest, InitGivesEverySlotItsKindAndSpeedAndLeavesPositionsAlone) {
    Bullet pool[3];
    for (Bullet& b : pool) {
        // These values differ from what init_bullets is expected to write, so a skipped field
        // shows up, and so does a position that was overwritten.
        b = Bullet{.id = 7, .x = 11, .x0 = 12, .y = 13, .live = true, .speed = 99};
    }
    init_bullets(pool, 2); // only the slots it is given
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(pool[i].id, 1);
        EXPECT_EQ(pool[i].speed, 10);
        EXPECT_FALSE(pool[i].live);
        EXPECT_EQ(pool[i].x, 11);
        EXPECT_EQ(pool[i].x0, 12);
        EXPECT_EQ(pool[i].y, 13);
    }
    // Slot 2 lies past the count of 2, so it must still hold the values from before the call.
    EXPECT_TRUE(pool[2].live);
    EXPECT_EQ(pool[2].speed, 99);
}

TEST_F(BulletTest, ShotTakesTheLowestFreeSlotSeventeenPixelsAboveTheShip) {
    // Slots 0, 1 and 3 are taken, which leaves a gap at 2. A search that started after the last
    // live bullet would pick slot 4 and fail here.
    shoot(game.bullets[0], 1, 1);
    shoot(game.bullets[1], 1, 1);
    shoot(game.bullets[3], 1, 1);
    fire_bullet(game.bullets, bullet_count, ship_at(250, 400));
    const Bullet& shot = game.bullets[2];
    EXPECT_TRUE(shot.live);
    EXPECT_EQ(shot.x, 250);
    // The ship is at y 400, and 400 - 17 = 383.
    EXPECT_EQ(shot.y, 383);
    EXPECT_EQ(shot.id, 1);
    EXPECT_EQ(shot.speed, 10);
    EXPECT_EQ(live_bullets(game.bullets, bullet_count), 4); // one slot per shot

    game.bullets[1].live = false; // a freed slot is taken again first
    fire_bullet(game.bullets, bullet_count, ship_at(30, 40));
    EXPECT_TRUE(game.bullets[1].live);
    EXPECT_EQ(game.bullets[1].x, 30);
    EXPECT_EQ(game.bullets[1].y, 23);
    EXPECT_FALSE(game.bullets[4].live);
}

TEST_F(BulletTest, ShotWithNoFreeSlotInItsRangeIsDroppedAndChangesNothing) {
    struct Case {
        const char* what;
        int live_slots; // slots 0 .. live_slots - 1 are in flight
        int count;      // slots the shot may take
    };
    // The first case has 45 free slots in the pool, but none below the count passed, so the count
    // and not the pool size must limit the search.
    const Case cases[] = {
        {"mode-0 shot, slots 0-4 live, 5-49 free", 5, mode0_bullet_count},
        {"held shot, whole pool live", bullet_count, bullet_count},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        init_bullets(game.bullets, bullet_count);
        for (int i = 0; i < c.live_slots; ++i) {
            // Each slot gets a position of its own, so a shot that overwrote a live bullet could
            // not go unnoticed.
            shoot(game.bullets[i], 100 + i, 200 + i);
        }
        Bullet before[bullet_count];
        std::copy(std::begin(game.bullets), std::end(game.bullets), before);
        fire_bullet(game.bullets, c.count, ship_at(400, 500));
        EXPECT_EQ(std::memcmp(before, game.bullets, sizeof before), 0);
    }
}

TEST_F(BulletTest, EachMotionRisesByItsOwnAmountAndKeepsX) {
    struct Case {
        Motion move;
        const char* name;
        int slot;
        int rise;
    };
    // The spread rise is 15 + 5 * slot: 20 for slot 1, 15 + 45 = 60 for slot 9 and 15 + 245 = 260
    // for slot 49. The other two motions are tried at both ends of the pool to show that the slot
    // makes no difference.
    const Case cases[] = {
        {move_bullets, "move_bullets", 0, 10},
        {move_bullets, "move_bullets", 49, 10},
        {move_bullets_fast, "move_bullets_fast", 0, 15},
        {move_bullets_fast, "move_bullets_fast", 49, 15},
        {move_bullets_spread, "move_bullets_spread", 0, 15},
        {move_bullets_spread, "move_bullets_spread", 1, 20},
        {move_bullets_spread, "move_bullets_spread", 9, 60},
        {move_bullets_spread, "move_bullets_spread", 49, 260},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", slot " << c.slot);
        init_bullets(game.bullets, bullet_count);
        shoot(game.bullets[c.slot], 123, 590); // alone in the pool: spread counts free slots too
        c.move(game.bullets, bullet_count);
        EXPECT_EQ(game.bullets[c.slot].y, 590 - c.rise);
        EXPECT_EQ(game.bullets[c.slot].x, 123);
        EXPECT_TRUE(game.bullets[c.slot].live);
    }
}

TEST_F(BulletTest, MotionsLeaveFreeSlotsAndSlotsBeyondTheCountAlone) {
    for (const NamedMotion& m : motions) {
        SCOPED_TRACE(m.name);
        init_bullets(game.bullets, bullet_count);
        // init_bullets leaves y alone, so the free slot needs a known y before the motion runs.
        game.bullets[0].y = 300; // free, whatever y it holds
        shoot(game.bullets[1], 50, 300);
        shoot(game.bullets[2], 50, 300); // beyond the count passed
        m.move(game.bullets, 2);
        EXPECT_EQ(game.bullets[0].y, 300);
        // Only the direction is checked, because slot 1 rises by 10, 15 or 20 depending on the
        // motion.
        EXPECT_LT(game.bullets[1].y, 300);
        EXPECT_EQ(game.bullets[2].y, 300);
    }
}

TEST_F(BulletTest, BulletIsFreedOnlyOnceItIsAboveTheTopEdge) {
    // y = 0 is still in the window; y < 0 frees the slot.
    struct Case {
        Motion move;
        const char* name;
        int slot;
        int start_y;
        int end_y;
        bool live;
    };
    // The cases come in pairs that start one pixel apart. For spread in slot 49, 260 - 260 = 0
    // stays live, while 259 - 260 = -1 is freed.
    const Case cases[] = {
        {move_bullets, "move_bullets", 0, 10, 0, true},
        {move_bullets, "move_bullets", 0, 9, -1, false},
        {move_bullets_fast, "move_bullets_fast", 3, 15, 0, true},
        {move_bullets_fast, "move_bullets_fast", 3, 14, -1, false},
        {move_bullets_spread, "move_bullets_spread", 0, 15, 0, true},
        {move_bullets_spread, "move_bullets_spread", 0, 14, -1, false},
        {move_bullets_spread, "move_bullets_spread", 49, 260, 0, true},
        {move_bullets_spread, "move_bullets_spread", 49, 259, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " from y " << c.start_y);
        init_bullets(game.bullets, bullet_count);
        shoot(game.bullets[c.slot], 400, c.start_y);
        c.move(game.bullets, bullet_count);
        // A freed bullet keeps the y it moved to, so -1 is expected here and not the old position
        // or a reset value.
        EXPECT_EQ(game.bullets[c.slot].y, c.end_y);
        EXPECT_EQ(game.bullets[c.slot].live, c.live);
    }
}

TEST_F(BulletTest, ShotFromYFiveHundredLivesAsLongAsItsModeAllows) {
    // Fired at y 483; it reaches y 3 and is freed by the next motion.
    struct Case {
        Motion move;
        const char* name;
        int ticks_to_y3;
    };
    // Both modes land exactly on y 3: 483 - 48 * 10 = 3 and 483 - 32 * 15 = 3. One more motion
    // gives -7 or -12, which is above the window.
    const Case cases[] = {
        {move_bullets, "mode 0", 48},
        {move_bullets_fast, "mode 1", 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        init_bullets(game.bullets, bullet_count);
        fire_bullet(game.bullets, bullet_count, ship_at(400, 500));
        ASSERT_EQ(game.bullets[0].y, 483);
        for (int tick = 1; tick <= c.ticks_to_y3; ++tick) {
            c.move(game.bullets, bullet_count);
            ASSERT_TRUE(game.bullets[0].live) << "freed early, on tick " << tick;
        }
        EXPECT_EQ(game.bullets[0].y, 3);
        c.move(game.bullets, bullet_count);
        EXPECT_FALSE(game.bullets[0].live);
    }
}

TEST_F(BulletTest, SpreadRiseDependsOnTheSlotNotOnWhenTheBulletWasFired) {
    // Two bullets fired together from the same place part at once.
    fire_bullet(game.bullets, bullet_count, ship_at(400, 517));
    // Slot 0 is live by now, so this shot lands in slot 1. Both start at 517 - 17 = 500.
    fire_bullet(game.bullets, bullet_count, ship_at(400, 517));
    move_bullets_spread(game.bullets, bullet_count);
    EXPECT_EQ(game.bullets[0].y, 500 - 15);
    EXPECT_EQ(game.bullets[1].y, 500 - 20);
    // A new shot in slot 0 beside an old one in slot 1: the new one still rises slower.
    game.bullets[0].live = false;
    // The freed slot 0 is the lowest, so the new shot takes it and starts at 500 while the old
    // bullet in slot 1 is at 480. The next motion takes them to 485 and 460.
    fire_bullet(game.bullets, bullet_count, ship_at(400, 517));
    move_bullets_spread(game.bullets, bullet_count);
    EXPECT_EQ(game.bullets[0].y, 485);
    EXPECT_EQ(game.bullets[1].y, 460);
}

TEST_F(BulletTest, ShotFromAShipNearTheTopStartsAboveTheWindowAndIsFreedByAnyMotion) {
    for (const NamedMotion& m : motions) {
        SCOPED_TRACE(m.name);
        init_bullets(game.bullets, bullet_count);
        fire_bullet(game.bullets, bullet_count, ship_at(400, 10));
        EXPECT_EQ(game.bullets[0].y, -7);
        EXPECT_TRUE(game.bullets[0].live); // nothing frees it before it moves
        m.move(game.bullets, bullet_count);
        EXPECT_FALSE(game.bullets[0].live);
    }
}

// The pointer never reports such a y, but the arithmetic must stay defined:
// the shot starts at the bottom of the int range and the next motion frees it.
TEST_F(BulletTest, ShotFromTheBottomOfTheIntRangeStaysDefined) {
    for (const NamedMotion& m : motions) {
        SCOPED_TRACE(m.name);
        init_bullets(game.bullets, bullet_count);
        fire_bullet(game.bullets, bullet_count, ship_at(400, INT_MIN + 5));
        // INT_MIN + 5 - 17 would overflow a signed int, which is undefined in C++, so the start
        // has to stop at INT_MIN.
        EXPECT_EQ(game.bullets[0].y, INT_MIN);
        EXPECT_TRUE(game.bullets[0].live);
        m.move(game.bullets, bullet_count);
        // The motion starts from INT_MIN, where a plain subtraction would overflow as well. Only
        // the freeing is checked, not the y left behind.
        EXPECT_FALSE(game.bullets[0].live);
    }
}

TEST_F(BulletTest, ModesCycleZeroToThreeAndBackWithExactlyOneFlagUp) {
    int weapon = 0;
    // Twelve presses go round the cycle three times, so the step from mode 3 back to 0 is tested
    // at presses 4, 8 and 12.
    for (int press = 1; press <= 12; ++press) {
        cycle_weapon(weapon);
        const int mode = press % 4;
        SCOPED_TRACE(testing::Message() << "after " << press << " presses");
        EXPECT_EQ(weapon, mode);
        // cycle_weapon has to keep the caller's number and the global flags in step. Comparing all
        // four flags at once also catches an old flag left up beside the new one.
        const std::array<bool, 4> flags = {weapons[0], weapons[1], weapons[2], weapons[3]};
        std::array<bool, 4> expected{};
        expected[static_cast<std::size_t>(mode)] = true;
        EXPECT_EQ(flags, expected);
    }
}

} // namespace
