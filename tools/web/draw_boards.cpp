// Draws fixed boards with the game's own draw_frame in a real window, one
// after the other, and writes for each a line with a checksum of what the
// back buffer holds. Built for Linux and for the browser, so that the two
// builds' pixels can be compared (tools/web/test.sh):
//
//   board <name> <fnv-1a of the RGB bytes, hex> <pixels not black>
//   shown <name>      the board was flipped and stays on screen for 3 s
//
// The boards come from play with the game's own random source hook, fed by a
// fixed sequence, so both builds place the same comets: the C libraries'
// rand differ. Run in the folder that holds the game's images.

#include "boards.hpp"
#include "comets/comets.hpp"
#include "shell/game.hpp"
#include "shell/process_values.hpp"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// A linear congruential sequence with a fixed start: the same values on
// every platform.
std::uint32_t random_state = 1;
int fixed_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state >> 16) & 0x7fff);
}

// `ticks` ticks of play from the start, the ship moving along a slanted path
// and holding fire in the given weapon mode.
void play(GameState& game, int ticks, int mode) {
    for (int m = 0; m < mode; ++m) {
        cycle_weapon(game.weapon);
    }
    for (int t = 0; t < ticks; ++t) {
        game.ship.x = 100 + (t * 7) % 600;
        game.ship.y = 560 - (t * 3) % 200;
        fire_bullet(game.bullets, bullet_count, game.ship);
        game.bg_y = next_bg_y(game.bg_y);
        run_tick(game);
    }
}

struct Board {
    const char* name;
    void (*set)(GameState&);
};

const Board boards[] = {
    {"start", [](GameState&) {}},
    {"played-mode-1", [](GameState& g) { play(g, 240, 1); }},
    {"played-mode-3", [](GameState& g) { play(g, 700, 3); }},
    {"crowded",
     [](GameState& g) {
         play(g, 90, 2);
         pile_blocks(g.block, block_count);
         g.ship.x = 400;
         g.ship.y = 300;
     }},
    {"ship-half-outside",
     [](GameState& g) {
         play(g, 120, 0);
         g.ship.x = -30;
         g.ship.y = 620;
     }},
};

// FNV-1a over the red, green and blue bytes of every pixel, rows top down;
// also counts the pixels that are not black.
void checksum(ALLEGRO_BITMAP* target, std::uint32_t& hash, long& lit) {
    hash = 2166136261u;
    lit = 0;
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(target, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    for (int y = 0; y < window_h; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < window_w; ++x) {
            const unsigned char* p = row + 4 * x;
            for (int c = 0; c < 3; ++c) {
                hash = (hash ^ p[c]) * 16777619u;
            }
            lit += (p[0] | p[1] | p[2]) != 0;
        }
    }
    al_unlock_bitmap(target);
}

} // namespace

int main() {
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit) || !al_init_primitives_addon() ||
        !al_init_image_addon()) {
        std::fputs("draw_boards: the library did not start\n", stderr);
        return 1;
    }
    ALLEGRO_DISPLAY* display = al_create_display(window_w, window_h);
    ALLEGRO_BITMAP* background = al_load_bitmap("bg2.png");
    ALLEGRO_BITMAP* comet_image = al_load_bitmap("comet2.png");
    ALLEGRO_BITMAP* ship_image = al_load_bitmap("ship3.png");
    if (!display || !background || !comet_image || !ship_image) {
        std::fputs("draw_boards: no window, or an image did not load\n", stderr);
        return 1;
    }
    // The trace of the played ticks goes nowhere; the lines here are the output.
    ProcessValues values = start_process_values();
    values.trace_file = std::fopen("/dev/null", "w");
    values.comet_random = fixed_random;
    for (const Board& board : boards) {
        random_state = 1;
        set_process_values(values);
        static GameState game; // large: kept out of the stack
        game = GameState{};
        init_game(game);
        game.background = background;
        game.comet_image = comet_image;
        game.ship_image = ship_image;
        game.display = display;
        board.set(game);

        al_set_target_backbuffer(display);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw_frame(game);
        std::uint32_t hash = 0;
        long lit = 0;
        checksum(al_get_backbuffer(display), hash, lit);
        std::printf("board %s %08x %ld\n", board.name, static_cast<unsigned>(hash), lit);
        al_flip_display();
        std::printf("shown %s\n", board.name);
        std::fflush(stdout);
        al_rest(3.0);
    }
    std::puts("done");
    std::fflush(stdout);
    return 0;
}
