// The frame draws exactly the pixels it drew when every image and circle went
// out by its own call and the sky was drawn twice in full.
//
// Each board is drawn both ways onto a target cleared to black, as the game's
// back buffer is when a frame begins, and the two pictures are compared pixel
// by pixel. Built twice: on memory bitmaps, and (FRAME_ON_WINDOW) on the back
// buffer of a real 800 x 600 window, read before any flip.

#include "boards.hpp"
#include "support/test_support.hpp"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The frame as it was drawn before batching: the sky twice in full, blended,
// and every image and circle sent by its own call.
void draw_frame_per_call(const GameState& game) {
    al_draw_bitmap(game.background, 0.0f, static_cast<float>(game.bg_y), 0);
    al_draw_bitmap(game.background, 0.0f, static_cast<float>(game.bg_y - window_h), 0);
    draw_ship(game.ship, game.ship_image);
    draw_bullets(game.bullets, bullet_count);
    draw_comets(game.comets, comet_count, game.comet_image);
    draw_blocks(game.block, block_count, game.comet_image);
    draw_markers(game.ship);
}

// The skies drawn behind the boards.
enum Sky {
    game_sky,        // the game's own bg2.png, opaque
    translucent_sky, // window-sized, with see-through and half-transparent pixels
    short_sky,       // 300 px high: part of the window keeps what was there
    tall_sky,        // 700 px high: the two copies overlap
    sky_count,
};
const char* const sky_names[sky_count] = {"GameSky", "TranslucentSky", "ShortSky", "TallSky"};

ALLEGRO_BITMAP* skies[sky_count] = {};
ALLEGRO_BITMAP* comet_image = nullptr;
ALLEGRO_BITMAP* ship_image = nullptr;
ALLEGRO_BITMAP* target = nullptr; // a memory bitmap, or the window's back buffer

ALLEGRO_BITMAP* load_asset(const char* name) {
    const std::string path = std::string(COMETFALL_ASSETS_DIR) + "/" + name;
    ALLEGRO_BITMAP* bitmap = al_load_bitmap(path.c_str());
    EXPECT_NE(bitmap, nullptr) << "cannot load " << path;
    return bitmap;
}

// A sky of the given size with stripes of every kind of alpha: opaque, half
// transparent and fully transparent, colours premultiplied as loaded images are.
ALLEGRO_BITMAP* striped_sky(int w, int h, bool see_through) {
    ALLEGRO_BITMAP* sky = al_create_bitmap(w, h);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(sky, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_WRITEONLY);
    for (int y = 0; y < h; ++y) {
        auto* row = static_cast<unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < w; ++x) {
            const int alpha = !see_through ? 255 : (x / 16 + y / 16) % 3 == 0 ? 0 : 40 + (x % 216);
            unsigned char* p = row + 4 * x;
            p[0] = static_cast<unsigned char>((x * 255 / w) * alpha / 255);
            p[1] = static_cast<unsigned char>((y * 255 / h) * alpha / 255);
            p[2] = static_cast<unsigned char>(120 * alpha / 255);
            p[3] = static_cast<unsigned char>(alpha);
        }
    }
    al_unlock_bitmap(sky);
    return sky;
}

// What the player would see: the target's colours, alpha left out (the window
// shows none, and no layer reads it).
std::vector<std::uint32_t> picture() {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(window_w) * window_h);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(target, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < window_h; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < window_w; ++x) {
            const unsigned char* p = row + 4 * x;
            rgb[static_cast<std::size_t>(y) * window_w + x] =
                std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2];
        }
    }
    al_unlock_bitmap(target);
    return rgb;
}

// Empty when the two pictures agree; otherwise how many pixels differ and
// where the first few are.
std::string differences(const std::vector<std::uint32_t>& drawn,
                        const std::vector<std::uint32_t>& expected) {
    std::ostringstream out;
    int count = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        if (drawn[i] != expected[i] && ++count <= 5) {
            out << " (" << i % window_w << "," << i / window_w << ") is " << std::hex << drawn[i]
                << " not " << expected[i] << std::dec << ";";
        }
    }
    return count == 0 ? "" : std::to_string(count) + " pixels differ:" + out.str();
}

// `blocks` blocks piled from the bottom row up as on the board the frame
// benchmarks time (pile_blocks), with comets in every column across the top
// edge and 50 bullets.
void crowd(GameState& game, int blocks) {
    pile_blocks(game.block, blocks);
    for (int c = 0; c < comet_columns; ++c) {
        fly(game.comets[c], column_x(c), -30 + 17 * c);
    }
    for (int i = 0; i < bullet_count; ++i) {
        shoot(game.bullets[i], 7 + 16 * i, 590 - 12 * i);
    }
}

struct Board : NamedCase<Board> {
    int bg_y;
    void (*set)(GameState&);
};

const Board boards[] = {
    {"StartOfPlay", 0, [](GameState&) {}},
    {"CometsAcrossTheTopEdge", 2,
     [](GameState& g) {
         const int ys[] = {-40, -20, 0, 1, 5, 19, 20, 21, 40, 300};
         for (int i = 0; i < 10; ++i) {
             fly(g.comets[i], column_x(2 * i), ys[i]);
         }
     }},
    {"BlocksTooHighToDraw", 300,
     [](GameState& g) {
         const int ys[] = {-20, 0, 6, 10, 19, 20, 21, 60, 580};
         for (int i = 0; i < 9; ++i) {
             put_block(g.block[i], column_x(2 * i + 1), ys[i], true);
         }
     }},
    {"FallingBlocksBetweenRowsOverComets", 596,
     [](GameState& g) {
         put_block(g.block[0], column_x(3), row_y(4) + 15, false);
         put_block(g.block[1], column_x(3), row_y(4) - 5, false); // overlaps the one below
         put_block(g.block[2], column_x(7), row_y(0), true);      // two blocks in one cell
         put_block(g.block[3], column_x(7), row_y(0), true);
         put_block(g.block[4], column_x(11), row_y(6) + 25, false);
         fly(g.comets[0], column_x(11), row_y(6) + 10); // under the block
         fly(g.comets[1], column_x(19), row_y(14) + 3);
     }},
    {"BulletsMode0", 598,
     [](GameState& g) {
         set_weapon_mode(g, 0);
         const int at[][2] = {{0, 300}, {799, 300}, {400, 0}, {400, 1}, {401, 599}};
         for (int i = 0; i < 5; ++i) {
             shoot(g.bullets[i], at[i][0], at[i][1]);
         }
     }},
    {"BulletsMode1", 100,
     [](GameState& g) {
         set_weapon_mode(g, 1);
         for (int i = 0; i < bullet_count; ++i) {
             shoot(g.bullets[i], 16 * i, 12 * i);
         }
     }},
    {"BulletsMode2", 200,
     [](GameState& g) {
         set_weapon_mode(g, 2);
         for (int i = 0; i < bullet_count; i += 2) {
             shoot(g.bullets[i], 300 + i, 500 - 9 * i);
         }
     }},
    {"BulletsMode3SideShots", 450,
     [](GameState& g) {
         set_weapon_mode(g, 3);
         const int at[][2] = {{0, 300}, {10, 200}, {790, 100}, {799, 50}, {400, 1}, {420, 598}};
         for (int i = 0; i < 6; ++i) {
             shoot(g.bullets[i], at[i][0], at[i][1]);
         }
         fly(g.comets[0], 420, 560); // side shots over and under images
         put_block(g.block[0], 420, 580, true);
     }},
    {"ShipAtTheTopLeftCorner", 0, [](GameState& g) { g.ship.x = g.ship.y = 0; }},
    {"ShipAtTheBottomRightCorner", 598,
     [](GameState& g) {
         g.ship.x = window_w - 1;
         g.ship.y = window_h - 1;
     }},
    {"ShipHalfOutside", 50,
     [](GameState& g) {
         g.ship.x = -30;
         g.ship.y = 620;
     }},
    {"ShipFarOutside", 52,
     [](GameState& g) {
         g.ship.x = 5000;
         g.ship.y = -5000;
     }},
    {"Crowded150", 10, [](GameState& g) { crowd(g, 150); }},
    {"Crowded300Mode3", 598,
     [](GameState& g) {
         set_weapon_mode(g, 3);
         crowd(g, 300);
     }},
    {"Full600Mode2", 0,
     [](GameState& g) {
         set_weapon_mode(g, 2);
         crowd(g, block_count);
         g.ship.x = 400;
         g.ship.y = 300;
     }},
};

// A fresh game (GameTest) on the board and sky of the case.
class FrameMatch : public GameTest, public ::testing::WithParamInterface<std::tuple<Sky, Board>> {
  protected:
    static void SetUpTestSuite() {
        if (target != nullptr) {
            return; // set up once for every suite of this program
        }
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, std::atexit));
        ASSERT_TRUE(al_init_primitives_addon());
        ASSERT_TRUE(al_init_image_addon());
#ifdef FRAME_ON_WINDOW
        ALLEGRO_DISPLAY* display = al_create_display(window_w, window_h);
        ASSERT_NE(display, nullptr) << "no window: is DISPLAY set?";
        target = al_get_backbuffer(display);
#else
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        target = al_create_bitmap(window_w, window_h);
#endif
        skies[game_sky] = load_asset(background_file);
        skies[translucent_sky] = striped_sky(window_w, window_h, true);
        skies[short_sky] = striped_sky(window_w, 300, false);
        skies[tall_sky] = striped_sky(window_w, 700, true);
        comet_image = load_asset(comet_file);
        ship_image = load_asset(ship_file);
    }

    void SetUp() override {
        GameTest::SetUp();
        ASSERT_NE(target, nullptr);
        const auto& [sky, board] = GetParam();
        game.background = skies[sky];
        game.comet_image = comet_image;
        game.ship_image = ship_image;
        game.bg_y = board.bg_y;
        board.set(game);
        al_set_target_bitmap(target);
    }

    // The board drawn by `draw` over a target cleared to `under`.
    std::vector<std::uint32_t> drawn_by(void (*draw)(const GameState&), ALLEGRO_COLOR under) {
        al_clear_to_color(under);
        draw(game);
        return picture();
    }
};

TEST_P(FrameMatch, OverTheClearedBackBuffer) {
    const ALLEGRO_COLOR black = al_map_rgb(0, 0, 0);
    EXPECT_EQ(differences(drawn_by(draw_frame, black), drawn_by(draw_frame_per_call, black)), "");
}

// The first frame is drawn over whatever the window's back buffer holds; the
// game's own sky is opaque and covers it whole, so that frame matches too.
class FirstFrameMatch : public FrameMatch {};

TEST_P(FirstFrameMatch, OverAnUnclearedBackBuffer) {
    const ALLEGRO_COLOR purple = al_map_rgb(90, 30, 200);
    EXPECT_EQ(differences(drawn_by(draw_frame, purple), drawn_by(draw_frame_per_call, purple)), "");
}

std::string sky_and_board(const ::testing::TestParamInfo<FrameMatch::ParamType>& info) {
    return std::string(sky_names[std::get<0>(info.param)]) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Boards, FrameMatch,
                         ::testing::Combine(::testing::Values(game_sky, translucent_sky, short_sky,
                                                              tall_sky),
                                            ::testing::ValuesIn(boards)),
                         sky_and_board);
INSTANTIATE_TEST_SUITE_P(Boards, FirstFrameMatch,
                         ::testing::Combine(::testing::Values(game_sky),
                                            ::testing::ValuesIn(boards)),
                         sky_and_board);

} // namespace
