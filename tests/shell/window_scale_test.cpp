// Where the board lies in a window of any size, and which game pixel a
// window position lands on: no window needed.
#include "shell/window_scale.hpp"

#include <gtest/gtest.h>

namespace {

struct FitCase {
    int window_w, window_h;
    BoardFit expected;
};

TEST(WindowScale, BoardIsTheLargestCentredFourByThree) {
    const FitCase cases[] = {
        {800, 600, {0, 0, 800, 600}},       // the window's own size
        {1600, 1200, {0, 0, 1600, 1200}},   // a whole multiple: no bars
        {1600, 1000, {133, 0, 1333, 1000}}, // wider: bars at the sides
        {2000, 1600, {0, 50, 2000, 1500}},  // taller: bars above and below
        {1920, 1080, {240, 0, 1440, 1080}}, // a common monitor, fullscreen
        {1700, 1200, {50, 0, 1600, 1200}},  // twice, with bars
        {640, 480, {0, 0, 640, 480}},       // smaller than the board
        {1, 1, {0, 0, 1, 1}},               // never less than a pixel
    };
    for (const auto& c : cases) {
        const BoardFit fit = fit_board(c.window_w, c.window_h);
        SCOPED_TRACE(testing::Message() << c.window_w << "x" << c.window_h);
        EXPECT_EQ(fit.x, c.expected.x);
        EXPECT_EQ(fit.y, c.expected.y);
        EXPECT_EQ(fit.w, c.expected.w);
        EXPECT_EQ(fit.h, c.expected.h);
    }
}

struct PixelCase {
    const char* what;
    int p, start, span, board_span;
    bool bars;
    int expected;
};

TEST(WindowScale, PositionLandsOnTheGamePixelUnderIt) {
    const PixelCase cases[] = {
        {"one to one", 437, 0, 800, 800, false, 437},
        {"one to one, past the window", -5, 0, 800, 800, false, -5},
        {"twice: both window pixels of a game pixel", 247, 0, 1600, 800, false, 123},
        {"twice: the next game pixel", 248, 0, 1600, 800, false, 124},
        {"twice: the last window pixel", 1599, 0, 1600, 800, false, 799},
        {"twice, past the window: rounded down", -1, 0, 1600, 800, false, -1},
        {"between multiples, the board's first pixel", 133, 133, 1333, 800, true, 0},
        {"between multiples, its last", 1465, 133, 1333, 800, true, 799},
        {"between multiples, its middle", 799, 133, 1333, 800, true, 399},
        {"over the bar before the board", 50, 133, 1333, 800, true, 0},
        {"over the bar after it", 1550, 133, 1333, 800, true, 799},
        {"past the window beyond a bar", -40, 133, 1333, 800, true, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board_pixel(c.p, c.start, c.span, c.board_span, c.bars), c.expected) << c.what;
    }
}

} // namespace
