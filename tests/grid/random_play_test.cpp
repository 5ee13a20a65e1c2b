// Long games played by a restless player, the board checked after every tick:
// the row lists never lose or duplicate a cell, whatever lands, clears, falls
// or hits the ship.

#include "grid/board.hpp"

#include <cstdlib>
#include <random>

namespace {

struct Tally {
    int clears = 0;     // rows emptied by a clear
    int falling = 0;    // ticks that ended with a block in the air
    int block_hits = 0; // ticks in which blocks, not comets, cost lives
    int max_blocks = 0; // most blocks on the board at once
};

// The player: long spells far above the board, where nothing is shot and
// nothing reaches the ship, and spells of play over it, moving the pointer,
// firing, cycling the weapon and, if allowed, switching slow comets.
class Player {
  public:
    Player(GameState& game, unsigned seed, bool toggles_slow)
        : game_(game), rng_(seed), toggles_slow_(toggles_slow) {}

    void play(int ticks, Tally& tally) {
        int spell = 0;
        bool away = true;
        for (int t = 0; t < ticks; ++t) {
            if (spell-- <= 0) {
                away = pick(10) < 7;
                spell = 50 + pick(550);
                if (away) {
                    move(400, -1000);
                    game_.state.buttons = 0;
                }
            }
            if (!away) {
                act();
            }
            timer(tally);
            ASSERT_TRUE(board_consistent(game_)) << "after tick " << t;
        }
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    void pass(const ALLEGRO_EVENT& ev) {
        game_.ev = ev;
        handle_event(game_);
    }

    void move(int x, int y) {
        ALLEGRO_EVENT ev{};
        ev.mouse.type = ALLEGRO_EVENT_MOUSE_AXES;
        ev.mouse.x = x;
        ev.mouse.y = y;
        pass(ev);
    }

    void press(unsigned button) {
        ALLEGRO_EVENT ev{};
        ev.mouse.type = ALLEGRO_EVENT_MOUSE_BUTTON_DOWN;
        ev.mouse.button = button;
        pass(ev);
    }

    void act() {
        if (pick(4) == 0) {
            move(pick(800), 300 + pick(300));
        }
        game_.state.buttons = pick(3) == 0 ? 1 : 0;
        const int roll = pick(200);
        if (roll < 4) {
            press(1);
        } else if (roll < 6) {
            press(2);
        } else if (roll < 7 && toggles_slow_) {
            press(3);
        }
    }

    void timer(Tally& tally) {
        int listed[grid_rows];
        for (int r = 0; r < grid_rows; ++r) {
            listed[r] = game_.liniab[r].size();
        }
        const int lives = game_.ship.lives;
        const bool protected_before = ship_hit;

        ALLEGRO_EVENT ev{};
        ev.timer.type = ALLEGRO_EVENT_TIMER;
        pass(ev);

        const int lost = lives - game_.ship.lives;
        for (int r = 0; r < grid_rows; ++r) {
            // Hits free one cell per life; more cells gone at once means a clear.
            if (listed[r] > lost && game_.liniab[r].empty()) {
                ++tally.clears;
            }
        }
        if (lost > 0 && !protected_before && !ship_hit) {
            ++tally.block_hits;
        }
        int active = 0;
        bool in_air = false;
        for (const Block& b : game_.block) {
            active += b.active ? 1 : 0;
            in_air = in_air || (b.active && !b.resting);
        }
        tally.falling += in_air ? 1 : 0;
        tally.max_blocks = std::max(tally.max_blocks, active);
    }

    GameState& game_;
    std::mt19937 rng_;
    bool toggles_slow_;
};

class RandomPlay : public GameTest, public testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        trace.emplace();
        std::srand(GetParam()); // comets come from the C library's generator, as in play
    }
    void TearDown() override {
        trace.reset();
        GameTest::TearDown();
    }
    std::optional<TraceCapture> trace;
};

TEST_P(RandomPlay, RowListsStayWholeThroughClearsFallsAndHits) {
    Tally tally;
    Player(game, GetParam(), false).play(20'000, tally);
    EXPECT_GT(tally.clears, 0);
    EXPECT_GT(tally.falling, 0);
    EXPECT_GT(tally.block_hits, 0);
    RecordProperty("clears", tally.clears);
    RecordProperty("falling_ticks", tally.falling);
    RecordProperty("block_hit_ticks", tally.block_hits);
    RecordProperty("most_blocks", tally.max_blocks);
}

INSTANTIATE_TEST_SUITE_P(GridSeeds, RandomPlay, testing::Values(1u, 7u, 2024u));

// Slow comets leave the row centres and fall forever, closing their columns;
// the board must stay whole all the same.
using RandomSlowPlay = RandomPlay;

TEST_P(RandomSlowPlay, RowListsStayWholeWithSlowCometsSwitching) {
    Tally tally;
    Player(game, GetParam(), true).play(10'000, tally);
    EXPECT_GT(tally.max_blocks, 0);
}

INSTANTIATE_TEST_SUITE_P(GridSeeds, RandomSlowPlay, testing::Values(3u, 11u));

} // namespace
