// cometfall-frames: draws fixed boards with the game's own frame onto the
// back buffer of a real 800 x 600 window and saves each as a binary PPM, so
// that the pictures of two builds (Linux and Windows, Direct3D and OpenGL)
// can be compared byte for byte.
//
//   cometfall-frames <assets folder> <output folder> [default|opengl|direct3d]
//
// The boards are the crowded piles the frame benchmarks time (boards.hpp),
// and boards reached by playing the game's own pass and tick: a fixed path of
// the pointer, the four weapon modes and a fixed sequence of random values
// given through the game's random source, so that the same ticks give the
// same board on every platform. The trace those ticks write goes to
// <output folder>/trace.txt, to be compared as well. The driver argument asks
// Allegro for a display driver (Windows has two); the program fails when it
// does not get the one asked for. It writes one line per board, and exits
// with 0 when every picture was saved.

#include "boards.hpp"
#include "comets/collisions.hpp"
#include "shell/game.hpp"
#include "shell/process_values.hpp"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The random values of play: a 31-bit linear congruential sequence with a
// fixed start, the same on every platform (the C library's rand is not).
std::uint32_t random_state = 20261217;

int fixed_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state >> 1) & 0x7fffffffu);
}

ALLEGRO_EVENT event_of(ALLEGRO_EVENT_TYPE type) {
    ALLEGRO_EVENT ev{};
    ev.type = type;
    return ev;
}

// One loop pass with `ev`, the mouse polled before it holding `buttons`.
void pass(GameState& game, const ALLEGRO_EVENT& ev, int buttons) {
    game.state = ALLEGRO_MOUSE_STATE{};
    game.state.buttons = buttons;
    game.ev = ev;
    handle_event(game);
}

// `ticks` ticks of play: the pointer goes round an ellipse, button 1 is held
// for the first half of every second and clicked each quarter second, and
// button 2 changes the weapon mode every three seconds.
void play(GameState& game, int ticks) {
    for (int t = 0; t < ticks; ++t) {
        ALLEGRO_EVENT move = event_of(ALLEGRO_EVENT_MOUSE_AXES);
        const int phase = t % 240;
        move.mouse.x = 400 + (phase < 120 ? phase * 3 - 180 : 540 - phase * 3);
        move.mouse.y = 450 + (t / 7) % 120;
        const int held = t % 60 < 30 ? 1 : 0;
        pass(game, move, held);
        if (t % 15 == 0) {
            ALLEGRO_EVENT click = event_of(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
            click.mouse.button = 1;
            pass(game, click, held);
        }
        if (t % 180 == 179) {
            ALLEGRO_EVENT next = event_of(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
            next.mouse.button = 2;
            pass(game, next, held);
        }
        pass(game, event_of(ALLEGRO_EVENT_TIMER), held);
    }
}

struct Board {
    const char* name;
    int blocks;     // piled with pile_blocks, or
    int play_ticks; // reached by this many ticks of play
};

const Board boards[] = {
    {"start", 0, 0},     {"pile150", 150, 0},   {"pile300", 300, 0},   {"full600", 600, 0},
    {"play600", 0, 600}, {"play3000", 0, 3000}, {"play9000", 0, 9000},
};

bool save_ppm(ALLEGRO_BITMAP* target, const std::string& path) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        return false;
    }
    std::fprintf(out, "P6\n%d %d\n255\n", window_w, window_h);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(target, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    bool written = region != nullptr;
    for (int y = 0; written && y < window_h; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < window_w; ++x) {
            written = written && std::fwrite(row + 4 * x, 1, 3, out) == 3; // R, G, B
        }
    }
    if (region) {
        al_unlock_bitmap(target);
    }
    return std::fclose(out) == 0 && written;
}

int fail(const char* what) {
    std::fprintf(stderr, "cometfall-frames: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        return fail("usage: cometfall-frames <assets folder> <output folder> "
                    "[default|opengl|direct3d]");
    }
    const std::string assets = argv[1];
    const std::string out_dir = argv[2];
    const std::string driver = argc == 4 ? argv[3] : "default";
    int flags = 0;
    if (driver == "opengl") {
        flags = ALLEGRO_OPENGL;
    } else if (driver == "direct3d") {
        flags = ALLEGRO_DIRECT3D_INTERNAL; // what allegro_direct3d.h names ALLEGRO_DIRECT3D
    } else if (driver != "default") {
        return fail("the driver is default, opengl or direct3d");
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit) || !al_init_primitives_addon() ||
        !al_init_image_addon()) {
        return fail("cannot start Allegro");
    }
    al_set_new_display_flags(flags);
    ALLEGRO_DISPLAY* display = al_create_display(window_w, window_h);
    if (!display) {
        return fail("cannot open a window");
    }
    const bool on_opengl = (al_get_display_flags(display) & ALLEGRO_OPENGL) != 0;
    if ((driver == "opengl" && !on_opengl) || (driver == "direct3d" && on_opengl)) {
        return fail("did not get the display driver asked for");
    }
    std::printf("driver %s\n", on_opengl ? "opengl" : "direct3d");

    GameState game;
    game.background = al_load_bitmap((assets + "/bg2.png").c_str());
    game.comet_image = al_load_bitmap((assets + "/comet2.png").c_str());
    game.ship_image = al_load_bitmap((assets + "/ship3.png").c_str());
    if (!game.background || !game.comet_image || !game.ship_image) {
        return fail("cannot load the images");
    }
    std::FILE* trace = std::fopen((out_dir + "/trace.txt").c_str(), "wb");
    if (!trace) {
        return fail("cannot write the trace");
    }
    ALLEGRO_BITMAP* target = al_get_backbuffer(display);
    for (const Board& board : boards) {
        ProcessValues values = start_process_values();
        values.trace_file = trace;
        values.comet_random = fixed_random;
        set_process_values(values);
        GameState fresh;
        fresh.background = game.background;
        fresh.comet_image = game.comet_image;
        fresh.ship_image = game.ship_image;
        game = fresh;
        init_game(game);
        if (board.blocks > 0) {
            pile_blocks(game.block, board.blocks);
            game.bg_y = 2 * board.blocks % window_h;
        }
        play(game, board.play_ticks);

        al_set_target_backbuffer(display);
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw_frame(game);
        const std::string path = out_dir + "/" + board.name + ".ppm";
        if (!save_ppm(target, path)) {
            return fail(("cannot save " + path).c_str());
        }
        al_flip_display();
        std::printf("%s saved\n", board.name);
    }
    std::fclose(trace);
    al_destroy_display(display);
    return 0;
}
