// The ship, its markers and the bullets as drawn onto a memory bitmap.

#include "support/test_support.hpp"

namespace {

const Rgb black = {0, 0, 0};
const Rgb red = {255, 0, 0};
const Rgb white = {255, 255, 255};
const Rgb green = {0, 255, 0};

class ShipDrawingTest : public DrawingTest {
  protected:
    void place_ship(int x, int y) {
        game.ship.x = x;
        game.ship.y = y;
    }
};

TEST_F(ShipDrawingTest, EvenSizedImageIsCentredExactlyOnTheShip) {
    ALLEGRO_BITMAP* image = solid_bitmap(40, 20, al_map_rgb(0, 255, 0));
    place_ship(100, 100);
    draw_ship(game.ship, image);
    EXPECT_EQ(extent(green), (Extent{80, 90, 119, 109, 40 * 20}));
}

TEST_F(ShipDrawingTest, OddSizedImageLandsOnAHalfPixel) {
    // A 45 x 31 image for a ship at (100, 100) has its corner at (77.5, 84.5).
    // Seen through a view scaled by two, every half pixel is a whole one: the
    // image covers exactly 155 .. 244 and 169 .. 230.
    ALLEGRO_BITMAP* image = solid_bitmap(45, 31, al_map_rgb(0, 255, 0));
    place_ship(100, 100);
    ALLEGRO_TRANSFORM doubled;
    al_identity_transform(&doubled);
    al_scale_transform(&doubled, 2.0f, 2.0f);
    al_use_transform(&doubled);
    draw_ship(game.ship, image);
    ALLEGRO_TRANSFORM identity;
    al_identity_transform(&identity);
    al_use_transform(&identity);
    EXPECT_EQ(extent(green), (Extent{155, 169, 244, 230, 90 * 62}));
}

TEST_F(ShipDrawingTest, OddSizedImageIsNotSnappedToTheWholePixelAfterIt) {
    // Unscaled, the library puts an image drawn at a half-pixel position on
    // the whole pixel before it: (77.5, 84.5) fills from (77, 84). Halving the
    // size in integers would give (78, 85) instead.
    ALLEGRO_BITMAP* image = solid_bitmap(45, 31, al_map_rgb(0, 255, 0));
    ALLEGRO_BITMAP* probe = solid_bitmap(45, 31, al_map_rgb(0, 0, 255));
    al_draw_bitmap(probe, 77.5f, 84.5f, 0);
    const Extent at_half_pixel = extent({0, 0, 255});
    ASSERT_EQ(at_half_pixel, (Extent{77, 84, 121, 114, 45 * 31})) << "the library's rounding";
    al_clear_to_color(al_map_rgb(0, 0, 0));

    place_ship(100, 100);
    draw_ship(game.ship, image);
    EXPECT_EQ(extent(green), at_half_pixel);
}

TEST_F(ShipDrawingTest, ShipOnTheLeftEdgeHasHalfItsImageOutsideTheWindow) {
    ALLEGRO_BITMAP* image = solid_bitmap(40, 20, al_map_rgb(0, 255, 0));
    place_ship(0, 300);
    draw_ship(game.ship, image);
    EXPECT_EQ(extent(green), (Extent{0, 290, 19, 309, 20 * 20}));
}

TEST_F(ShipDrawingTest, MarkersAreRedDiscsFifteenPixelsBelowAndAboveTheCentre) {
    place_ship(200, 300);
    draw_markers(game.ship);
    EXPECT_EQ(disc_mismatches(200.0f, 315.0f, 3.0f, red, black), "");
    EXPECT_EQ(disc_mismatches(200.0f, 285.0f, 3.0f, red, black), "");
    // Nothing else: the red lies within the two discs, none at the centre.
    const Extent marks = extent(red);
    EXPECT_GE(marks.left, 197);
    EXPECT_LE(marks.right, 202);
    EXPECT_GE(marks.top, 282);
    EXPECT_LE(marks.bottom, 317);
    for (int y = 289; y <= 310; ++y) {
        EXPECT_EQ(rgb(200, y), black) << "y " << y;
    }
}

TEST_F(ShipDrawingTest, BulletsAreWhiteDiscsAtTheirCentreOrBesideItInModeThree) {
    // Live bullets in slots 0 and 9, a free one in slot 1 holding an old position.
    game.bullets[0] = Bullet{.id = 1, .x = 100, .x0 = 0, .y = 100, .live = true, .speed = 10};
    game.bullets[9] = Bullet{.id = 1, .x = 300, .x0 = 0, .y = 200, .live = true, .speed = 10};
    game.bullets[1] = Bullet{.id = 1, .x = 500, .x0 = 0, .y = 500, .live = false, .speed = 10};
    for (int mode = 0; mode < weapon_mode_count; ++mode) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        set_weapon_mode(game, mode);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw_bullets(game.bullets, bullet_count);
        const bool sides = mode == 3;
        for (const Bullet& b : {game.bullets[0], game.bullets[9]}) {
            const float x = static_cast<float>(b.x);
            const float y = static_cast<float>(b.y);
            // Where a disc belongs it is white; where none belongs nothing is.
            EXPECT_EQ(disc_mismatches(x, y, 2.0f, sides ? black : white, black), "");
            EXPECT_EQ(disc_mismatches(x + 15, y, 2.0f, sides ? white : black, black), "");
            EXPECT_EQ(disc_mismatches(x - 15, y, 2.0f, sides ? white : black, black), "");
        }
        EXPECT_EQ(disc_mismatches(500.0f, 500.0f, 2.0f, black, black), "");
        const Extent all = extent(white);
        EXPECT_EQ(all.left, sides ? 83 : 98);
        EXPECT_EQ(all.right, sides ? 316 : 301);
    }
}

} // namespace
