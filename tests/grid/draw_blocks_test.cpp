// Blocks drawn in their cells, with the comet image's top-left corner 20 px
// up and left of the centre whatever the image's size.

#include "grid/board.hpp"

namespace {

using DrawBlocks = DrawingTest;

constexpr std::array<unsigned char, 4> black{0, 0, 0, 255};
constexpr std::array<unsigned char, 4> red{255, 0, 0, 255};

TEST_F(DrawBlocks, ActiveBlocksFillTheirCellsFromTwentyPixelsUpAndLeft) {
    ALLEGRO_BITMAP* image = solid_bitmap(40, 40, al_map_rgb(255, 0, 0));
    put_block(game.block[0], 100, 20);         // top row: corner at (80, 0)
    put_block(game.block[1], 420, 545, false); // between rows, falling

    draw_blocks(game.block, block_count, image);

    EXPECT_EQ(pixel(80, 0), red);
    EXPECT_EQ(pixel(119, 39), red);
    EXPECT_EQ(pixel(79, 0), black);
    EXPECT_EQ(pixel(120, 0), black);
    EXPECT_EQ(pixel(80, 40), black);
    EXPECT_EQ(pixel(400, 525), red);
    EXPECT_EQ(pixel(439, 564), red);
    EXPECT_EQ(pixel(400, 524), black);
    EXPECT_EQ(pixel(400, 565), black);
}

TEST_F(DrawBlocks, ImageSizeDoesNotMoveTheCorner) {
    ALLEGRO_BITMAP* image = solid_bitmap(10, 6, al_map_rgb(255, 0, 0));
    put_block(game.block[0], 300, 300);
    draw_blocks(game.block, block_count, image);
    EXPECT_EQ(pixel(280, 280), red);
    EXPECT_EQ(pixel(289, 285), red);
    EXPECT_EQ(pixel(290, 285), black);
    EXPECT_EQ(pixel(279, 280), black);
}

TEST_F(DrawBlocks, BlocksAboveTwentyAndFreeSlotsAreNotDrawn) {
    ALLEGRO_BITMAP* image = solid_bitmap(40, 40, al_map_rgb(255, 0, 0));
    put_block(game.block[0], 300, 19); // would reach above the window: not drawn at all
    put_block(game.block[1], 500, 300);
    game.block[1].active = false; // a free slot keeps its old place
    put_block(game.block[2], 700, 6);

    draw_blocks(game.block, block_count, image);

    for (int y = 0; y < window_h; y += 3) {
        for (int x = 0; x < window_w; x += 3) {
            ASSERT_EQ(pixel(x, y), black) << x << ", " << y;
        }
    }
}

} // namespace
