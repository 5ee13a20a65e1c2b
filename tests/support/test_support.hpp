#pragma once

#include "comets/collisions.hpp"
#include "shell/game.hpp"
#include "shell/given_events.hpp"
#include "shell/process_values.hpp"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

// A row of a table of cases for a parameterised test: its name, which gtest
// shows in the test's name (with case_name), in listings and in failures (by
// PrintTo). A table's struct derives from it, its own fields after the name:
//   struct FallCase : NamedCase<FallCase> { int y; bool falls; };
//   const FallCase cases[] = {{"row_1_over_row_0", 540, true}, ...};
template <class Case> struct NamedCase {
    const char* name;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

// Names each test of a table after its case: INSTANTIATE_TEST_SUITE_P's last
// argument.
inline constexpr auto case_name = [](const auto& info) { return std::string(info.param.name); };

// A scripted random source for spawn_comets: returns the given values in turn.
void script_random(std::vector<int> values);

// A mouse event as the queue hands it to a loop pass (event_of, with the
// pointer and the button the game reads). Loop passes with it: pass_with.
ALLEGRO_EVENT mouse_event(ALLEGRO_EVENT_TYPE type, int x, int y, unsigned button);

// A comet in flight at (x, y) in this slot.
void fly(Comet& comet, int x, int y);

// A bullet in flight at (x, y) in this slot.
void shoot(Bullet& bullet, int x, int y);

// A block in this slot at (x, y), resting or falling, registered or not. The
// row lists stay as they are: list_occupied lists its cell.
void put_block(Block& block, int x, int y, bool resting = true, bool registered = false);

// Moves the cell {x, y} from its row's free list to its occupied list, which
// stays sorted. Fails the test when y is between rows or the cell is not
// listed as free.
void list_occupied(GameState& game, int x, int y);

// Puts weapon mode `mode` in force at once, as button 2 would leave it: the
// game's mode index and the process-wide weapons flags.
void set_weapon_mode(GameState& game, int mode);

// Takes the comets out of play, so that ticks run without them: every slot
// holds a comet far below the window in column 0 (it can never land or reach
// the ship), and every placement draws column 0, which those slots hold.
// A test may then fly its own comets in any slot.
void park_comets(GameState& game);

// A fresh GameState with the start-up values (ship, pools, grid), no window.
// Tests derive from it. Each test starts from the start values of play, the
// trace on standard output and rand; whatever it changes of them is put back
// afterwards.
class GameTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    GameState game;

  private:
    ProcessValues saved_;
};

// Collects the trace in memory for the duration of a scope.
class TraceCapture {
  public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // Everything written so far.
    std::string text();

  private:
    std::FILE* file_;
    std::FILE* previous_;
};

// An 8-bit colour {r, g, b} as read back from a bitmap.
using Rgb = std::array<unsigned char, 3>;
// Prints a colour as (r, g, b) in test messages.
std::ostream& operator<<(std::ostream& out, const Rgb& rgb);

// The library without a window: drawing goes to memory bitmaps.
class DrawingTest : public GameTest {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Pixel colour of the target as 8-bit {r, g, b, a}.
    std::array<unsigned char, 4> pixel(int x, int y) const;
    ALLEGRO_BITMAP* target = nullptr; // 800 x 600, cleared to black
    // A solid-colour memory bitmap, released at TearDown.
    ALLEGRO_BITMAP* solid_bitmap(int w, int h, ALLEGRO_COLOR colour);

    Rgb rgb(int x, int y) const;
    // Where a colour lies on the target: the smallest box holding every pixel
    // of exactly that colour (right and bottom inclusive) and how many there
    // are. count 0 when the colour is nowhere.
    struct Extent {
        int left, top, right, bottom, count;
        bool operator==(const Extent&) const = default;
        friend void PrintTo(const Extent& e, std::ostream* out) {
            *out << "(" << e.left << "," << e.top << ")-(" << e.right << "," << e.bottom << ") x"
                 << e.count;
        }
    };
    Extent extent(Rgb colour) const;
    // Checks a filled circle centred on (cx, cy): the pixels whose centres
    // lie more than a quarter pixel inside the radius have `colour` (but for
    // a few seam pixels the library's memory-bitmap filler may leave out: at
    // most a quarter of them), and, when `around` is given, every pixel more
    // than a quarter pixel outside it (up to two pixels out) has `around`.
    // The edge itself is the library's business. Returns the mismatches
    // found, empty when the disc is right.
    std::string disc_mismatches(float cx, float cy, float radius, Rgb colour,
                                std::optional<Rgb> around = std::nullopt) const;

  private:
    std::vector<ALLEGRO_BITMAP*> made_;
};
