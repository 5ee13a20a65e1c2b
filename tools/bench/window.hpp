#pragma once

// What the two modes in a real window share (--frames, frames.hpp; --play,
// play.hpp): the window with the game's images, the sprites a frame shows,
// and the two reference frames the game's frame is measured against.

#include "shell/game.hpp"

#include <allegro5/allegro.h>

// The folder of the game's images.
inline constexpr const char* assets_dir = COMETFALL_ASSETS_DIR;

// The loops measured side by side: the game's, and the two references. A
// child of --play is started with the variant's name.
enum Variant { game_variant, bare_variant, batched_variant, variant_count };
inline constexpr const char* variant_names[variant_count] = {"game", "bare", "batched"};

// The window and the game's images, as start-up makes them.
struct Window {
    ALLEGRO_DISPLAY* display;
    ALLEGRO_BITMAP* background;
    ALLEGRO_BITMAP* comet_image;
    ALLEGRO_BITMAP* ship_image;
};

// Starts the library and opens the window with the game's images; false,
// with a line on standard error, when it cannot.
bool open_window(Window& window);

// Top-left corners of the comet images a frame shows.
struct Sprites {
    int count = 0;
    float x[comet_count + block_count];
    float y[comet_count + block_count];

    void add(int centre_x, int centre_y) {
        x[count] = static_cast<float>(centre_x - half_cell_px);
        y[count] = static_cast<float>(centre_y - half_cell_px);
        ++count;
    }
};

// The sprites the game's frame draws for this state, by the game's own rules
// (comet_shown, block_shown).
Sprites sprites_of(const GameState& game);

// `count` sprites (at most 600) where a pile of that many blocks lies
// (pile_blocks): the same number of sprites as a crowded board shows.
Sprites piled_sprites(int count);

// A bare loop's frame: the sky twice in full, as a plain loop draws it, and
// the flip.
void bare_frame(ALLEGRO_BITMAP* sky, int bg_y);

// The same with the sprites in one batch: the least a frame showing them can cost.
void batched_frame(ALLEGRO_BITMAP* sky, int bg_y, ALLEGRO_BITMAP* image, const Sprites& sprites);

// The mode's number argument (argv[2]) when it is positive, else `fallback`.
int positive_argument(int argc, char** argv, int fallback);
