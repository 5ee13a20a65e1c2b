/*
 * Opens a real window with the game's images, turns boards into lists of sprite corners, and draws
 * the two reference frames. A caller opens the window first, since the frames draw to the current
 * target and flip the current display.
 */
#include "window.hpp"

#include "boards.hpp"
#include "shell/game.hpp"
#include "shell/window_scale.hpp"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

bool open_window(Window& window) {
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit) || !al_init_primitives_addon() ||
        !al_init_image_addon()) {
        std::fprintf(stderr, "cometfall-bench: cannot start the library\n");
        return false;
    }
    allow_window_resize(); // as the game's window, which --frames resizes
    window.display = al_create_display(window_w, window_h);
    if (window.display == nullptr) {
        std::fprintf(stderr, "cometfall-bench: no window (is DISPLAY set? try xvfb-run -a)\n");
        return false;
    }
    const std::string dir = assets_dir;
    // Loaded once the display exists, so Allegro can make them video bitmaps; without one they
    // would be memory bitmaps, drawn in software.
    window.background = al_load_bitmap((dir + "/" + background_file).c_str());
    window.comet_image = al_load_bitmap((dir + "/" + comet_file).c_str());
    window.ship_image = al_load_bitmap((dir + "/" + ship_file).c_str());
    if (!window.background || !window.comet_image || !window.ship_image) {
        std::fprintf(stderr, "cometfall-bench: cannot load the images from %s\n", assets_dir);
        return false;
    }
    return true;
}

Sprites sprites_of(const GameState& game) {
    // Each comet and block is added at most once, which keeps add, which checks no bounds, inside
    // the arrays.
    Sprites sprites;
    for (const Comet& comet : game.comets) {
        if (comet_shown(comet)) {
            sprites.add(comet.x, comet.y);
        }
    }
    for (const Block& block : game.block) {
        if (block_shown(block)) {
            sprites.add(block.x, block.y);
        }
    }
    return sprites;
}

Sprites piled_sprites(int count) {
    Block pile[block_count]{};
    // Clamped to the pool's size: a count of -5 lays no blocks.
    pile_blocks(pile, std::clamp(count, 0, block_count));
    Sprites sprites;
    for (const Block& block : pile) {
        if (block.active) {
            sprites.add(block.x, block.y);
        }
    }
    return sprites;
}

void bare_frame(ALLEGRO_BITMAP* sky, int bg_y) {
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y), 0);
    // The second copy fills the rows above the first: at bg_y 150 in a 600-pixel window they start
    // at 150 and -450.
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y - window_h), 0);
    al_flip_display();
}

void batched_frame(ALLEGRO_BITMAP* sky, int bg_y, ALLEGRO_BITMAP* image, const Sprites& sprites) {
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y), 0);
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y - window_h), 0);
    // While held, Allegro gathers draws from the same texture into one batch; the hold ends before
    // the flip so that the sprites reach this frame.
    al_hold_bitmap_drawing(true);
    for (int i = 0; i < sprites.count; ++i) {
        al_draw_bitmap(image, sprites.x[i], sprites.y[i], 0);
    }
    al_hold_bitmap_drawing(false);
    al_flip_display();
}

int positive_argument(int argc, char** argv, int fallback) {
    // atoi gives 0 for text that is not a number, so that too ends in the fallback.
    const int value = argc > 2 ? std::atoi(argv[2]) : fallback;
    return value > 0 ? value : fallback;
}
