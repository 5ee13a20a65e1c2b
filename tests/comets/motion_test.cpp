// Comets falling and being drawn.

#include "comet_helpers.hpp"

#include <climits>

namespace {

// Exact match only: a comet one pixel above or below a row centre does not count, which the tests
// below depend on to tell aligned falls from misaligned ones.
bool on_a_row_centre(int y) {
    for (int r = 0; r < grid_rows; ++r) {
        if (y == row_y(r)) {
            return true;
        }
    }
    return false;
}

} // namespace

class MotionTest : public GameTest {};

TEST_F(MotionTest, LiveCometFallsItsSpeedOrOnePixelWhenSlow) {
    struct Case {
        bool slow;
        int speed, y, expected;
    };
    // Two cases use speed 7 so that a fall fixed at 5 pixels would fail: 100 + 7 = 107, while slow
    // fall from the same height gives 101.
    const Case cases[] = {
        {false, 5, -20, -15}, {true, 5, -20, -19}, {false, 7, 100, 107}, // the record's own speed
        {true, 7, 100, 101},                                             // slow ignores the speed
        {false, 5, 900, 905}, // nothing stops a comet below the window
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "slow " << c.slow << " speed " << c.speed << " y " << c.y);
        // This flag is shared by the whole game and not stored in a comet, so each case has to set
        // it before moving.
        slow_comets = c.slow;
        game.comets[3].speed = c.speed;
        fly(game.comets[3], 140, c.y);

        move_comets(game.comets, comet_count);

        EXPECT_EQ(game.comets[3].y, c.expected);
        EXPECT_EQ(game.comets[3].x, 140);
        EXPECT_TRUE(game.comets[3].live);
    }
}

TEST_F(MotionTest, FreeRecordsStayWhereTheyAre) {
    ended(game.comets[0], 220, 300);
    // The live neighbour shows that the call really moved something, so the unchanged record 0 is
    // not just the result of a move that did nothing.
    fly(game.comets[1], 260, 300);

    move_comets(game.comets, comet_count);

    EXPECT_EQ(game.comets[0].y, 300);
    EXPECT_FALSE(game.comets[0].live);
    EXPECT_EQ(game.comets[1].y, 305);
}

TEST_F(MotionTest, CometFromACandidateHeightPassesEveryRowCentreOnceOnItsWayDown) {
    struct Case {
        int start, moves_to_bottom, rows_passed;
    };
    // These are the lowest and highest heights a placement can draw. At 5 pixels a move, -20 + 120
    // * 5 and -580 + 232 * 5 both come to 580, the bottom row.
    const Case cases[] = {{-20, 120, grid_rows}, {-580, 232, grid_rows}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "placed at " << c.start);
        init_comets(game.comets, comet_count);
        fly(game.comets[0], 20, c.start);
        int rows_passed = 0;
        for (int move = 1; move <= c.moves_to_bottom; ++move) {
            move_comets(game.comets, comet_count);
            // Counted after the move, so the starting height is left out and the arrival on the
            // bottom row is included.
            rows_passed += on_a_row_centre(game.comets[0].y) ? 1 : 0;
            if (move < c.moves_to_bottom) {
                // Guards against arriving early: the bottom row may be reached on the last move
                // and not before.
                ASSERT_LT(game.comets[0].y, bottom_row_y) << "move " << move;
            }
        }
        EXPECT_EQ(game.comets[0].y, bottom_row_y);
        EXPECT_EQ(rows_passed, c.rows_passed);
    }
}

TEST_F(MotionTest, OneSlowMoveTakesACometOffTheRowCentresForGood) {
    fly(game.comets[0], 20, -20);
    slow_comets = true;
    // The single slow pixel turns -20 into -19. Later steps of 5 keep that remainder, so the comet
    // goes from 576 to 581 and skips the bottom row at 580.
    move_comets(game.comets, comet_count);
    slow_comets = false;

    for (int move = 0; move < 300; ++move) {
        move_comets(game.comets, comet_count);
        ASSERT_FALSE(on_a_row_centre(game.comets[0].y)) << "y " << game.comets[0].y;
    }
    EXPECT_TRUE(game.comets[0].live);
    EXPECT_EQ(game.comets[0].y, -19 + 300 * 5);
}

// A comet that never lands falls for as long as the game runs; its y wraps
// around instead of overflowing.
TEST_F(MotionTest, CometAtTheEndOfTheIntegerRangeWrapsAround) {
    struct Case {
        bool slow;
        int y, expected;
    };
    // The first case ends exactly on the limit without wrapping. In the second, two of the five
    // pixels reach INT_MAX, the third lands on INT_MIN and the last two give INT_MIN + 2. Signed
    // overflow is undefined in C++, so plain int addition could not promise these results.
    const Case cases[] = {
        {false, INT_MAX - 5, INT_MAX},
        {false, INT_MAX - 2, INT_MIN + 2},
        {true, INT_MAX, INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "y " << c.y << " slow " << c.slow);
        slow_comets = c.slow;
        fly(game.comets[0], 20, c.y);

        move_comets(game.comets, comet_count);

        EXPECT_EQ(game.comets[0].y, c.expected);
        EXPECT_TRUE(game.comets[0].live);
    }
}

class CometDrawingTest : public DrawingTest {
  protected:
    // Compares all four channels exactly, so a blended or smoothed edge pixel is neither red nor
    // black and fails either check.
    static bool red(std::array<unsigned char, 4> p) {
        return p == std::array<unsigned char, 4>{255, 0, 0, 255};
    }
    static bool black(std::array<unsigned char, 4> p) {
        return p == std::array<unsigned char, 4>{0, 0, 0, 255};
    }
    // Needed before each case of a table, as red left by the previous drawing would spoil the
    // checks for black.
    void clear() { al_clear_to_color(al_map_rgb(0, 0, 0)); }
};

TEST_F(CometDrawingTest, ImageIsCentredByTruncatedHalvesOfItsSize) {
    struct Case {
        int w, h, x, y, left, top;
    };
    // For the 41 x 39 image the halves are 20 and 19, so the corner is at 220 - 20 = 200 and 200 -
    // 19 = 181.
    const Case cases[] = {
        {40, 40, 100, 300, 80, 280},
        {5, 3, 100, 300, 98, 299}, // odd: left edge at x - (w - 1) / 2
        {41, 39, 220, 200, 200, 181},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " image");
        clear();
        init_comets(game.comets, comet_count);
        fly(game.comets[0], c.x, c.y);

        draw_comets(game.comets, comet_count, solid_bitmap(c.w, c.h, al_map_rgb(255, 0, 0)));

        // Last column covered, not one past it: 5 pixels from 98 end at 102.
        const int right = c.left + c.w - 1;
        const int bottom = c.top + c.h - 1;
        // Two opposite corners in red and the pixels just outside them in black pin down both the
        // position and the size.
        EXPECT_TRUE(red(pixel(c.left, c.top)));
        EXPECT_TRUE(red(pixel(right, bottom)));
        EXPECT_TRUE(black(pixel(c.left - 1, c.top)));
        EXPECT_TRUE(black(pixel(c.left, c.top - 1)));
        EXPECT_TRUE(black(pixel(right + 1, bottom)));
        EXPECT_TRUE(black(pixel(right, bottom + 1)));
    }
}

// A 40 x 40 image at x 100: every y below would cover the window's top row if drawn.
TEST_F(CometDrawingTest, OnlyLiveCometsBelowTheTopEdgeAreDrawn) {
    struct Case {
        bool live;
        int y;
        bool drawn;
    };
    // The edge is strict: at y 0 the image would cover rows -20 to 19 yet is skipped, while at y 1
    // it covers -19 to 20 and is drawn, partly cut off.
    const Case cases[] = {
        {true, 0, false}, {true, 1, true}, {true, -10, false}, {true, 19, true}, {false, 10, false},
    };
    ALLEGRO_BITMAP* image = solid_bitmap(40, 40, al_map_rgb(255, 0, 0));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "live " << c.live << " y " << c.y);
        clear();
        init_comets(game.comets, comet_count);
        // The last record is used, so a loop that stops short is noticed. Its fields are set by
        // hand because one case needs it free.
        game.comets[39].x = 100;
        game.comets[39].y = c.y;
        game.comets[39].live = c.live;

        draw_comets(game.comets, comet_count, image);

        EXPECT_EQ(red(pixel(100, 0)), c.drawn);
    }
}

TEST_F(CometDrawingTest, EveryLiveCometIsDrawn) {
    fly(game.comets[0], 60, 100);
    // A free record between live ones must be skipped without ending the loop; records 17 and 39
    // after it still have to appear.
    ended(game.comets[1], 300, 100);
    fly(game.comets[17], 500, 300);
    fly(game.comets[39], 780, 580);

    draw_comets(game.comets, comet_count, solid_bitmap(20, 20, al_map_rgb(255, 0, 0)));

    EXPECT_TRUE(red(pixel(60, 100)));
    EXPECT_TRUE(black(pixel(300, 100)));
    EXPECT_TRUE(red(pixel(500, 300)));
    EXPECT_TRUE(red(pixel(780, 580)));
}
