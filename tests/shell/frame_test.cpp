// A whole frame from render_frame, layer by layer.
//
// There is no window here: drawing goes to a memory bitmap, and render_frame
// ends by flipping and then clearing that target to black. To see the frame
// the player would be shown, this test program supplies its own
// al_flip_display, which keeps a copy of the target at the moment of the flip.

#include "support/test_support.hpp"

namespace {
ALLEGRO_BITMAP* shown = nullptr; // the target as it was at the last flip
int flips = 0;
} // namespace

// Replaces the library's flip for this program only (the linker prefers this
// definition to the shared library's).
void al_flip_display(void) {
    ++flips;
    if (shown) {
        al_destroy_bitmap(shown);
    }
    shown = al_clone_bitmap(al_get_target_bitmap());
}

namespace {

const Rgb black = {0, 0, 0};
const Rgb navy = {0, 0, 128};
const Rgb green = {0, 160, 0};
const Rgb grey = {90, 90, 90};
const Rgb yellow = {255, 255, 0};
const Rgb cyan = {0, 255, 255};
const Rgb magenta = {255, 0, 255};
const Rgb red = {255, 0, 0};
const Rgb white = {255, 255, 255};

ALLEGRO_COLOR colour(Rgb c) {
    return al_map_rgb(c[0], c[1], c[2]);
}

class FrameTest : public DrawingTest {
  protected:
    void SetUp() override {
        DrawingTest::SetUp();
        flips = 0;
        game.background = solid_bitmap(window_w, window_h, colour(navy));
        game.ship_image = solid_bitmap(100, 60, colour(yellow));
        game.comet_image = two_tone(40, 40, cyan, magenta);
    }
    void TearDown() override {
        if (shown) {
            al_destroy_bitmap(shown);
            shown = nullptr;
        }
        DrawingTest::TearDown();
    }

    // A w x h image: its left half `left`, its right half `right`.
    ALLEGRO_BITMAP* two_tone(int w, int h, Rgb left, Rgb right) {
        ALLEGRO_BITMAP* image = solid_bitmap(w, h, colour(left));
        ALLEGRO_BITMAP* half = al_create_sub_bitmap(image, w / 2, 0, w - w / 2, h);
        al_set_target_bitmap(half);
        al_clear_to_color(colour(right));
        al_set_target_bitmap(target);
        al_destroy_bitmap(half);
        return image;
    }
    // A w x h image: its top half `top`, its bottom half `bottom`.
    ALLEGRO_BITMAP* top_and_bottom(int w, int h, Rgb top, Rgb bottom) {
        ALLEGRO_BITMAP* image = solid_bitmap(w, h, colour(top));
        ALLEGRO_BITMAP* half = al_create_sub_bitmap(image, 0, h / 2, w, h - h / 2);
        al_set_target_bitmap(half);
        al_clear_to_color(colour(bottom));
        al_set_target_bitmap(target);
        al_destroy_bitmap(half);
        return image;
    }
    // Colour of the frame as shown.
    Rgb shown_at(int x, int y) const {
        Rgb out{};
        al_unmap_rgb(al_get_pixel(shown, x, y), &out[0], &out[1], &out[2]);
        return out;
    }
    // Reads the shown frame through the DrawingTest checks.
    void look_at_shown_frame() { target = shown; }
};

TEST_F(FrameTest, LayersRunFromBackgroundToMarkers) {
    game.ship.x = 200; // image over 150 .. 249, 270 .. 329
    game.ship.y = 300;
    game.bullets[0] = Bullet{.id = 1, .x = 160, .x0 = 0, .y = 300, .live = true, .speed = 10};
    game.bullets[1] = Bullet{.id = 1, .x = 210, .x0 = 0, .y = 300, .live = true, .speed = 10};
    game.comets[0].x = 220; // image over 200 .. 239: cyan to 219, magenta after
    game.comets[0].y = 300;
    game.comets[0].live = true;
    game.block[0].x = 240; // image over 220 .. 259: cyan to 239, magenta after
    game.block[0].y = 300;
    game.block[0].active = true;
    game.block[0].resting = true;

    render_frame(game);
    ASSERT_EQ(flips, 1);
    ASSERT_NE(shown, nullptr);
    ALLEGRO_BITMAP* drawn_on = target;
    look_at_shown_frame();

    EXPECT_EQ(shown_at(50, 50), navy) << "background";
    EXPECT_EQ(shown_at(170, 320), yellow) << "ship over the background";
    EXPECT_EQ(disc_mismatches(160.0f, 300.0f, 2.0f, white, yellow), "") << "bullet over the ship";
    EXPECT_EQ(shown_at(210, 300), cyan) << "comet over the bullet";
    EXPECT_EQ(shown_at(209, 299), cyan) << "comet over the bullet";
    EXPECT_EQ(shown_at(230, 300), cyan) << "block over the comet's right half";
    EXPECT_EQ(shown_at(250, 300), magenta) << "block's own right half";
    EXPECT_EQ(disc_mismatches(200.0f, 285.0f, 3.0f, red), "") << "marker over comet and ship";
    EXPECT_EQ(disc_mismatches(200.0f, 315.0f, 3.0f, red), "") << "marker over comet and ship";

    target = drawn_on;
    EXPECT_EQ(extent(black).count, window_w * window_h) << "cleared to black after the flip";
}

TEST_F(FrameTest, BackgroundIsDrawnAtItsOffsetAndOneWindowHigher) {
    game.background = top_and_bottom(window_w, window_h, navy, green);
    game.ship.x = 400; // away from the columns looked at
    for (const int bg_y : {0, 100, 598}) {
        SCOPED_TRACE(testing::Message() << "bg_y " << bg_y);
        game.bg_y = bg_y;
        render_frame(game);
        ASSERT_NE(shown, nullptr);
        for (int y = 0; y < window_h; ++y) {
            // Row y of the window shows row y - bg_y of the lower copy, or
            // row y - bg_y + 600 of the upper one.
            const int image_row = y >= bg_y ? y - bg_y : y - bg_y + window_h;
            const Rgb expected = image_row < window_h / 2 ? navy : green;
            ASSERT_EQ(shown_at(0, y), expected) << "row " << y;
            ASSERT_EQ(shown_at(799, y), expected) << "row " << y;
        }
    }
}

TEST_F(FrameTest, FrameIsDrawnOverWhatTheTargetHeldWithoutClearingFirst) {
    // A background only 300 px high leaves the lower half of the window to
    // whatever was there before the frame.
    game.background = solid_bitmap(window_w, 300, colour(navy));
    game.ship.x = 700;
    al_clear_to_color(colour(grey));
    render_frame(game);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown_at(100, 299), navy);
    EXPECT_EQ(shown_at(100, 300), grey);
    EXPECT_EQ(shown_at(100, 599), grey);
    EXPECT_EQ(rgb(100, 599), black) << "and cleared once shown";
}

} // namespace
