// cometfall-frames: draws fixed boards with the game's own frame onto the
// back buffer of a real 800 x 600 window, and writes one line per board with
// a checksum of its pixels, on every platform, so that the pictures of the
// builds (Linux, Windows with Direct3D or OpenGL, the browser) can be
// compared:
//
//   cometfall-frames <assets folder> <output folder> [default|opengl|direct3d [SIZES]]
//   cometfall-frames
//
// With an output folder it also saves each board as a binary PPM, to be
// compared byte for byte, and the trace the played ticks write as
// <output folder>/trace.txt. The driver argument asks Allegro for a display
// driver (Windows has two); the program fails when it does not get the one
// asked for. With no arguments (the browser page, whose images are preloaded
// into its working folder) it takes the images from the working folder,
// writes no file, and holds each board on screen until a mouse button is
// pressed, so that a test can look at it as long as it needs.
//
// SIZES, such as 1600x1200 or 1600x1200,800x600, resizes the window to each
// size in turn before the boards are drawn, and the game's shell fits the
// board to the last as it does for a window the desktop resized
// (window_scale.hpp): the pictures are then the whole window's, at its size.
//
// The boards are the ones the frame benchmarks time (boards.hpp: piles of
// blocks, and the crowded board with comets and bullets), and boards reached
// by playing through the game's own loop pass: a fixed path of the pointer,
// the four weapon modes and a fixed sequence of random values given through
// the game's random source, so that the same passes give the same board on
// every platform. Its lines:
//
//   driver <opengl|direct3d>
//   board <name> <fnv-1a of the RGB bytes, hex> <pixels not black>
//   shown <name>           (no arguments) on screen until a button is pressed
//   trace <fnv-1a of the trace, hex> <lines>
//   done
//
// It exits with 0 when every board was drawn (and saved).

#include "boards.hpp"
#include "comets/collisions.hpp"
#include "shell/game.hpp"
#include "shell/given_events.hpp"
#include "shell/process_values.hpp"
#include "shell/window_scale.hpp"

#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The random values of play: a 31-bit linear congruential sequence with a
// fixed start, the same on every platform (the C library's rand is not).
std::uint32_t random_state = 20261217;

int fixed_random() {
    random_state = random_state * 1103515245u + 12345u;
    return static_cast<int>((random_state >> 1) & 0x7fffffffu);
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
        pass_with(game, move, held);
        if (t % 15 == 0) {
            ALLEGRO_EVENT click = event_of(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
            click.mouse.button = 1;
            pass_with(game, click, held);
        }
        if (t % 180 == 179) {
            ALLEGRO_EVENT next = event_of(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
            next.mouse.button = 2;
            pass_with(game, next, held);
        }
        pass_with(game, event_of(ALLEGRO_EVENT_TIMER), held);
    }
}

// How a board is laid: from the start, `count` blocks piled on it
// (pile_blocks); the crowded board of the frame benchmark with `count` blocks
// (frame_board); or `count` ticks of play from the start.
enum class Lay { pile, crowded, play };

struct Board {
    const char* name;
    Lay lay;
    int count;
};

const Board boards[] = {
    {"start", Lay::pile, 0},     {"pile150", Lay::pile, 150},   {"pile300", Lay::pile, 300},
    {"full600", Lay::pile, 600}, {"crowded0", Lay::crowded, 0}, {"crowded600", Lay::crowded, 600},
    {"play600", Lay::play, 600}, {"play3000", Lay::play, 3000}, {"play9000", Lay::play, 9000},
};

void lay_board(GameState& game, const Board& board) {
    switch (board.lay) {
    case Lay::pile:
        game = GameState{};
        init_game(game);
        pile_blocks(game.block, board.count);
        game.bg_y = 2 * board.count % window_h;
        break;
    case Lay::crowded:
        frame_board(game, board.count);
        break;
    case Lay::play:
        game = GameState{};
        init_game(game);
        play(game, board.count);
        break;
    }
}

constexpr std::uint32_t fnv_start = 2166136261u;

std::uint32_t fnv(std::uint32_t hash, unsigned char byte) {
    return (hash ^ byte) * 16777619u;
}

// The back buffer's pixels as red, green and blue bytes, rows top down:
// their FNV-1a, the pixels that are not black, and when `out` is given the
// binary PPM of them written there.
struct Picture {
    std::uint32_t hash = fnv_start;
    long lit = 0;
};

bool read_picture(ALLEGRO_BITMAP* target, Picture& picture, std::FILE* out) {
    const int width = al_get_bitmap_width(target);
    const int height = al_get_bitmap_height(target);
    // Read as the target, whatever the frame's layers were drawn on.
    ALLEGRO_STATE drawing;
    al_store_state(&drawing, ALLEGRO_STATE_TARGET_BITMAP);
    al_set_target_bitmap(target);
    ALLEGRO_LOCKED_REGION* region =
        al_lock_bitmap(target, ALLEGRO_PIXEL_FORMAT_ABGR_8888, ALLEGRO_LOCK_READONLY);
    if (!region) {
        al_restore_state(&drawing);
        return false;
    }
    bool written = !out || std::fprintf(out, "P6\n%d %d\n255\n", width, height) > 0;
    for (int y = 0; y < height; ++y) {
        const auto* row = static_cast<const unsigned char*>(region->data) + y * region->pitch;
        for (int x = 0; x < width; ++x) {
            const unsigned char* rgb = row + 4 * x;
            for (int c = 0; c < 3; ++c) {
                picture.hash = fnv(picture.hash, rgb[c]);
            }
            picture.lit += (rgb[0] | rgb[1] | rgb[2]) != 0;
            written = written && (!out || std::fwrite(rgb, 1, 3, out) == 3);
        }
    }
    al_unlock_bitmap(target);
    al_restore_state(&drawing);
    return written;
}

// Waits for a mouse button to be pressed.
void wait_for_button(ALLEGRO_EVENT_QUEUE* queue) {
    ALLEGRO_EVENT ev;
    do {
        al_wait_for_event(queue, &ev);
    } while (ev.type != ALLEGRO_EVENT_MOUSE_BUTTON_DOWN);
}

// Resizes the window to each size of `sizes` ("<w>x<h>", comma-separated) in
// turn, and fits the board to the last one as the game does on a resize
// event. False when a size cannot be read or the window does not take it.
bool resize_window(ALLEGRO_DISPLAY* display, const std::string& sizes) {
    std::size_t at = 0;
    while (at < sizes.size()) {
        int width = 0;
        int height = 0;
        int used = 0;
        if (std::sscanf(sizes.c_str() + at, "%dx%d%n", &width, &height, &used) != 2 || width < 1 ||
            height < 1) {
            return false;
        }
        at += static_cast<std::size_t>(used);
        if (at < sizes.size() && sizes[at++] != ',') {
            return false;
        }
        if (!al_resize_display(display, width, height) || al_get_display_width(display) != width ||
            al_get_display_height(display) != height) {
            return false;
        }
        // The library sized the display itself; the game's shell takes it as
        // it takes a window the desktop resized.
        ALLEGRO_EVENT resized{};
        resized.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
        resized.display.source = display;
        resized.display.width = width;
        resized.display.height = height;
        follow_window(resized);
        // The GL driver may take the window's new size only at the next flip:
        // one black frame, so that the boards are drawn at the new size.
        al_clear_to_color(al_map_rgb(0, 0, 0));
        show_board();
        al_flip_display();
    }
    return true;
}

int fail(const std::string& what) {
    std::fprintf(stderr, "cometfall-frames: %s\n", what.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 || argc > 5) {
        return fail("usage: cometfall-frames [<assets folder> <output folder> "
                    "[default|opengl|direct3d [SIZES]]]");
    }
    const bool held = argc == 1;
    const std::string assets = held ? "." : argv[1];
    const std::string out_dir = held ? "" : argv[2];
    const std::string driver = argc >= 4 ? argv[3] : "default";
    const std::string sizes = argc == 5 ? argv[4] : "";
    int flags = 0;
    if (driver == "opengl") {
        flags = ALLEGRO_OPENGL;
    } else if (driver == "direct3d") {
        flags = ALLEGRO_DIRECT3D_INTERNAL; // what allegro_direct3d.h names ALLEGRO_DIRECT3D
    } else if (driver != "default") {
        return fail("the driver is default, opengl or direct3d");
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit) || !al_init_primitives_addon() ||
        !al_init_image_addon() || (held && !al_install_mouse())) {
        return fail("cannot start Allegro");
    }
    al_set_new_display_flags(flags);
    if (!sizes.empty()) {
        allow_window_resize(); // as the game's window
    }
    ALLEGRO_DISPLAY* display = al_create_display(window_w, window_h);
    if (!display) {
        return fail("cannot open a window");
    }
    if (!sizes.empty() && !resize_window(display, sizes)) {
        return fail("the window did not take the sizes " + sizes);
    }
    const bool on_opengl = (al_get_display_flags(display) & ALLEGRO_OPENGL) != 0;
    if ((driver == "opengl" && !on_opengl) || (driver == "direct3d" && on_opengl)) {
        return fail("did not get the display driver asked for");
    }
    std::printf("driver %s\n", on_opengl ? "opengl" : "direct3d");
    ALLEGRO_EVENT_QUEUE* buttons = nullptr;
    if (held) {
        buttons = al_create_event_queue();
        al_register_event_source(buttons, al_get_mouse_event_source());
    }

    ALLEGRO_BITMAP* background = al_load_bitmap((assets + "/" + background_file).c_str());
    ALLEGRO_BITMAP* comet_image = al_load_bitmap((assets + "/" + comet_file).c_str());
    ALLEGRO_BITMAP* ship_image = al_load_bitmap((assets + "/" + ship_file).c_str());
    if (!background || !comet_image || !ship_image) {
        return fail("cannot load the images");
    }
    // The trace is read back for its line; with no output folder it goes to a
    // file that is gone at exit.
    std::FILE* trace = held ? std::tmpfile() : std::fopen((out_dir + "/trace.txt").c_str(), "w+b");
    if (!trace) {
        return fail("cannot write the trace");
    }
    ALLEGRO_BITMAP* target = al_get_backbuffer(display);
    static GameState game; // large: kept off the stack
    for (const Board& board : boards) {
        ProcessValues values = start_process_values();
        values.trace_file = trace;
        values.comet_random = fixed_random;
        set_process_values(values);
        lay_board(game, board);
        game.background = background;
        game.comet_image = comet_image;
        game.ship_image = ship_image;

        // On the frame's target: the back buffer, or the board's own bitmap
        // in a resized window, which show_board then draws on the back buffer.
        al_clear_to_color(al_map_rgb(0, 0, 0));
        draw_frame(game);
        show_board();
        const std::string path = out_dir + "/" + board.name + ".ppm";
        std::FILE* out = held ? nullptr : std::fopen(path.c_str(), "wb");
        Picture picture;
        const bool read = read_picture(target, picture, out);
        if ((!held && (!out || std::fclose(out) != 0)) || !read) {
            return fail("cannot read or save the board " + std::string(board.name));
        }
        std::printf("board %s %08x %ld\n", board.name, static_cast<unsigned>(picture.hash),
                    picture.lit);
        al_flip_display();
        if (held) {
            std::printf("shown %s\n", board.name);
            std::fflush(stdout);
            wait_for_button(buttons);
        }
        std::fflush(stdout);
    }

    std::uint32_t hash = fnv_start;
    long lines = 0;
    std::rewind(trace);
    for (int c = std::fgetc(trace); c != EOF; c = std::fgetc(trace)) {
        hash = fnv(hash, static_cast<unsigned char>(c));
        lines += c == '\n';
    }
    std::printf("trace %08x %ld\n", static_cast<unsigned>(hash), lines);
    std::puts("done");
    std::fflush(stdout);
    if (std::fclose(trace) != 0) {
        return fail("cannot write the trace");
    }
    release_board();
    al_destroy_display(display);
    return 0;
}
