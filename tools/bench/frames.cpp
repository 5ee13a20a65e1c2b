#include "frames.hpp"

#include "median.hpp"

#include "comets/collisions.hpp"
#include "shell/game.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const assets_dir = COMETFALL_ASSETS_DIR;

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double wall_seconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The window and the game's images, as start-up makes them.
struct Window {
    ALLEGRO_DISPLAY* display;
    ALLEGRO_BITMAP* background;
    ALLEGRO_BITMAP* comet_image;
    ALLEGRO_BITMAP* ship_image;
};

bool open_window(Window& window) {
    if (!al_install_system(ALLEGRO_VERSION_INT, std::atexit) || !al_init_primitives_addon() ||
        !al_init_image_addon()) {
        std::fprintf(stderr, "cometfall-bench: cannot start the library\n");
        return false;
    }
    window.display = al_create_display(window_w, window_h);
    if (window.display == nullptr) {
        std::fprintf(stderr, "cometfall-bench: no window (is DISPLAY set? try xvfb-run -a)\n");
        return false;
    }
    const std::string dir = assets_dir;
    window.background = al_load_bitmap((dir + "/bg2.png").c_str());
    window.comet_image = al_load_bitmap((dir + "/comet2.png").c_str());
    window.ship_image = al_load_bitmap((dir + "/ship3.png").c_str());
    if (!window.background || !window.comet_image || !window.ship_image) {
        std::fprintf(stderr, "cometfall-bench: cannot load the images from %s\n", assets_dir);
        return false;
    }
    return true;
}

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

// The sprites the game's frame draws for this state: comets below the top
// edge, blocks at least half a cell below it.
Sprites sprites_of(const GameState& game) {
    Sprites sprites;
    for (const Comet& comet : game.comets) {
        if (comet.live && comet.y > 0) {
            sprites.add(comet.x, comet.y);
        }
    }
    for (const Block& block : game.block) {
        if (block.active && block.y - half_cell_px >= 0) {
            sprites.add(block.x, block.y);
        }
    }
    return sprites;
}

// `count` sprites on the cells from the bottom row up, row by row, as blocks
// pile up; past the 300 cells a second layer 10 px higher.
Sprites piled_sprites(int count) {
    Sprites sprites;
    const int cells = grid_columns * grid_rows;
    for (int i = 0; i < std::min(count, comet_count + block_count); ++i) {
        const int cell = i % cells;
        sprites.add(column_x(cell % grid_columns), row_y(cell / grid_columns) - (i / cells) * 10);
    }
    return sprites;
}

// The references. A bare loop's frame: the sky twice in full, as a plain
// loop draws it, and the flip.
void bare_frame(ALLEGRO_BITMAP* sky, int bg_y) {
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y), 0);
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y - window_h), 0);
    al_flip_display();
}

// The same with the sprites in one batch: the least a frame showing them can cost.
void batched_frame(ALLEGRO_BITMAP* sky, int bg_y, ALLEGRO_BITMAP* image, const Sprites& sprites) {
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y), 0);
    al_draw_bitmap(sky, 0.0f, static_cast<float>(bg_y - window_h), 0);
    al_hold_bitmap_drawing(true);
    for (int i = 0; i < sprites.count; ++i) {
        al_draw_bitmap(image, sprites.x[i], sprites.y[i], 0);
    }
    al_hold_bitmap_drawing(false);
    al_flip_display();
}

int next_bg_y(int bg_y) {
    return bg_y + bg_scroll_px >= window_h ? 0 : bg_y + bg_scroll_px;
}

// --- Frames ----------------------------------------------------------------------

// A board of `blocks` blocks: resting on the cells from the bottom row up,
// and past the 300 cells a second layer falling between the rows; 8 comets
// in the window, two of them partly above it; 10 bullets; the ship low in
// the middle.
void make_board(GameState& game, int blocks, const Window& window) {
    game = GameState{};
    init_game(game);
    game.background = window.background;
    game.comet_image = window.comet_image;
    game.ship_image = window.ship_image;
    const int cells = grid_columns * grid_rows;
    for (int i = 0; i < blocks; ++i) {
        Block& block = game.block[i];
        const int cell = i % cells;
        block.active = true;
        block.resting = i < cells;
        block.x = column_x(cell % grid_columns);
        block.y = row_y(cell / grid_columns) - (i < cells ? 0 : 10);
    }
    for (int i = 0; i < 8; ++i) {
        game.comets[i].live = true;
        game.comets[i].x = column_x(2 * i + 1);
        game.comets[i].y = 10 + 70 * i;
    }
    for (int i = 0; i < 10; ++i) {
        game.bullets[i].live = true;
        game.bullets[i].x = 100 + 64 * i;
        game.bullets[i].y = 520 - 45 * i;
    }
    game.ship.x = 400;
    game.ship.y = 540;
}

enum Variant { game_variant, bare_variant, batched_variant, variant_count };

// CPU seconds per frame over `frames` frames of one variant, scrolling.
double time_frames(Variant variant, GameState& game, const Sprites& sprites, int frames) {
    const auto one = [&] {
        game.bg_y = next_bg_y(game.bg_y);
        switch (variant) {
        case game_variant:
            render_frame(game);
            break;
        case bare_variant:
            bare_frame(game.background, game.bg_y);
            break;
        case batched_variant:
            batched_frame(game.background, game.bg_y, game.comet_image, sprites);
            break;
        default:
            break;
        }
    };
    for (int f = 0; f < 3; ++f) {
        one(); // the renderer settles on this variant's work
    }
    const double start = process_cpu_seconds();
    for (int f = 0; f < frames; ++f) {
        one();
    }
    return (process_cpu_seconds() - start) / frames;
}

int positive_argument(int argc, char** argv, int fallback) {
    const int value = argc > 2 ? std::atoi(argv[2]) : fallback;
    return value > 0 ? value : fallback;
}

} // namespace

int frames_main(int argc, char** argv) {
    const int rounds = positive_argument(argc, argv, 15);
    constexpr int frames_per_round = 30;
    constexpr int board_sizes[] = {0, 150, 300, 600};
    constexpr int board_count = 4;

    Window window{};
    if (!open_window(window)) {
        return 1;
    }
    static GameState boards[board_count];
    Sprites sprites[board_count];
    for (int b = 0; b < board_count; ++b) {
        make_board(boards[b], board_sizes[b], window);
        sprites[b] = sprites_of(boards[b]);
    }

    std::vector<double> ms[board_count][variant_count];
    std::vector<double> vs_bare[board_count];
    std::vector<double> vs_batched[board_count];
    for (int r = 0; r < rounds; ++r) {
        for (int b = 0; b < board_count; ++b) {
            double seconds[variant_count];
            for (int k = 0; k < variant_count; ++k) {
                const auto variant = static_cast<Variant>((k + r) % variant_count);
                seconds[variant] = time_frames(variant, boards[b], sprites[b], frames_per_round);
                ms[b][variant].push_back(1e3 * seconds[variant]);
            }
            vs_bare[b].push_back(seconds[game_variant] / seconds[bare_variant]);
            vs_batched[b].push_back(seconds[game_variant] / seconds[batched_variant]);
        }
    }

    std::printf("Frames in a real window: CPU ms per frame (whole process), medians of %d "
                "rounds of %d frames\n\n",
                rounds, frames_per_round);
    std::printf("%6s %8s %9s %9s %11s %9s %12s  %s\n", "blocks", "sprites", "game", "bare",
                "batched", "game/bare", "game/batched", "target");
    bool all_met = true;
    for (int b = 0; b < board_count; ++b) {
        const double to_bare = median(vs_bare[b]);
        const double to_batched = median(vs_batched[b]);
        // An empty board costs no more than the bare loop; a crowded one at
        // most a tenth more than its batched reference.
        const bool empty = board_sizes[b] == 0;
        const bool met = empty ? to_bare <= 1.0 : to_batched <= 1.10;
        all_met = all_met && met;
        std::printf("%6d %8d %9.3f %9.3f %11.3f %9.2f %12.2f  %s %s\n", board_sizes[b],
                    sprites[b].count, median(ms[b][game_variant]), median(ms[b][bare_variant]),
                    median(ms[b][batched_variant]), to_bare, to_batched,
                    empty ? "game/bare <= 1.00" : "game/batched <= 1.10", met ? "met" : "MISSED");
    }
    al_destroy_display(window.display);
    return all_met ? 0 : 3;
}

// --- Play ------------------------------------------------------------------------

namespace {

constexpr const char* play_modes[] = {"game", "bare", "batched"};
constexpr int crowded_blocks = 250;
constexpr unsigned play_seed = 2026;

// The process's CPU time so far, user and system, from /proc.
double child_cpu_seconds(pid_t pid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr) {
        return -1.0;
    }
    char text[1024] = {};
    const std::size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[got] = '\0';
    // The fields after the command name, which is in parentheses: state is
    // field 3, utime and stime are fields 14 and 15.
    const char* rest = std::strrchr(text, ')');
    unsigned long utime = 0;
    unsigned long stime = 0;
    if (rest == nullptr ||
        std::sscanf(rest + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime,
                    &stime) != 2) {
        return -1.0;
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct PlayRun {
    bool ok;
    int sprites;        // what the child's frames show as it starts measuring
    double cpu_per_sec; // CPU seconds per second of play
};

// Starts `self --play-child MODE SPRITES`, waits for its "ready" line, lets
// it settle for a second, then measures its CPU over `seconds` and ends it.
PlayRun run_child(const char* self, const char* mode, int sprites, int seconds) {
    PlayRun run{false, 0, 0.0};
    int ready[2];
    if (pipe(ready) != 0) {
        return run;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(ready[1], STDOUT_FILENO);
        close(ready[0]);
        close(ready[1]);
        const std::string count = std::to_string(sprites);
        execl(self, self, "--play-child", mode, count.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ready[1]);
    std::FILE* from_child = fdopen(ready[0], "r");
    if (pid > 0 && from_child != nullptr &&
        std::fscanf(from_child, "ready %d", &run.sprites) == 1) {
        timespec settle{1, 0};
        nanosleep(&settle, nullptr);
        const double cpu0 = child_cpu_seconds(pid);
        const double wall0 = wall_seconds();
        timespec measure{seconds, 0};
        while (nanosleep(&measure, &measure) != 0 && errno == EINTR) {
        }
        const double cpu1 = child_cpu_seconds(pid);
        const double wall1 = wall_seconds();
        run.ok = cpu0 >= 0 && cpu1 >= 0;
        run.cpu_per_sec = (cpu1 - cpu0) / (wall1 - wall0);
    }
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (from_child != nullptr) {
        std::fclose(from_child);
    } else {
        close(ready[0]);
    }
    return run;
}

int count_blocks(const GameState& game) {
    return static_cast<int>(std::count_if(std::begin(game.block), std::end(game.block),
                                          [](const Block& b) { return b.active; }));
}

// The game itself: start-up as main does it, in the images' folder; then,
// before the loop, timer events alone played headless with the ship parked
// outside the window, until the board is crowded; then the real loop.
int play_game() {
    if (chdir(assets_dir) != 0) {
        return 1;
    }
    trace_file = std::fopen("/dev/null", "w"); // stdout is the line to the parent
    std::srand(play_seed);
    static GameState game;
    if (start_game(game) != 0 || trace_file == nullptr) {
        return 1;
    }
    game.ship.x = -1000;
    game.ship.y = -1000;
    const ALLEGRO_EVENT timer_event = [] {
        ALLEGRO_EVENT ev{};
        ev.type = ALLEGRO_EVENT_TIMER;
        return ev;
    }();
    for (int tick = 0; tick < 60 * 60 * 10 && count_blocks(game) < crowded_blocks; ++tick) {
        game.ev = timer_event;
        handle_event(game);
    }
    std::printf("ready %d\n", sprites_of(game).count);
    std::fflush(stdout);
    run_game(game); // until the parent ends the process
    stop_game(game);
    return 0;
}

// A reference loop: one 60 Hz timer, a frame when one is due and nothing
// waits, as the game's loop does.
int play_reference(bool batched, int sprite_count) {
    Window window{};
    if (!open_window(window)) {
        return 1;
    }
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    ALLEGRO_TIMER* timer = al_create_timer(tick_seconds);
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_register_event_source(queue, al_get_display_event_source(window.display));
    const Sprites sprites = piled_sprites(sprite_count);
    al_start_timer(timer);
    std::printf("ready %d\n", sprites.count);
    std::fflush(stdout);
    bool redraw = true;
    int bg_y = 0;
    for (;;) {
        ALLEGRO_EVENT ev;
        al_wait_for_event(queue, &ev);
        if (ev.type == ALLEGRO_EVENT_TIMER) {
            redraw = true;
            bg_y = next_bg_y(bg_y);
        }
        if (redraw && al_is_event_queue_empty(queue)) {
            redraw = false;
            if (batched) {
                batched_frame(window.background, bg_y, window.comet_image, sprites);
            } else {
                bare_frame(window.background, bg_y);
            }
        }
    }
}

} // namespace

int play_child_main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[2] : "";
    const int sprites = argc > 3 ? std::atoi(argv[3]) : 0;
    if (mode == "game") {
        return play_game();
    }
    if (mode == "bare" || mode == "batched") {
        return play_reference(mode == "batched", sprites);
    }
    return 1;
}

int play_main(int argc, char** argv) {
    const int seconds = positive_argument(argc, argv, 10);
    constexpr int rounds = 3;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        return 1;
    }
    self[length] = '\0';

    std::vector<double> cpu[3];
    std::vector<double> vs_bare;
    std::vector<double> vs_batched;
    int sprites = 0;
    for (int r = 0; r < rounds; ++r) {
        double round_cpu[3] = {};
        // The game goes first in the first round: it tells how many sprites
        // the batched reference draws.
        for (int k = 0; k < 3; ++k) {
            const int m = (k + r) % 3;
            const PlayRun run = run_child(self, play_modes[m], sprites, seconds);
            if (!run.ok) {
                std::fprintf(stderr, "cometfall-bench: the %s loop did not run\n", play_modes[m]);
                return 1;
            }
            if (m == 0) {
                sprites = run.sprites;
            }
            round_cpu[m] = run.cpu_per_sec;
            cpu[m].push_back(run.cpu_per_sec);
        }
        vs_bare.push_back(round_cpu[0] / round_cpu[1]);
        vs_batched.push_back(round_cpu[0] / round_cpu[2]);
    }
    const double to_batched = median(vs_batched);
    const bool met = to_batched <= 1.0;
    std::printf("\nPlay in a real window: CPU seconds per second of play (whole process), "
                "medians of %d rounds of %d s\n\n",
                rounds, seconds);
    std::printf("%-34s %8.3f\n", "game, crowded board", median(cpu[0]));
    std::printf("%-34s %8.3f\n", "bare loop", median(cpu[1]));
    std::printf("%-34s %8.3f\n", "batched loop, same sprites", median(cpu[2]));
    std::printf("sprites %d; game/bare %.2f; game/batched %.2f  target game/batched <= 1.00 %s\n",
                sprites, median(vs_bare), to_batched, met ? "met" : "MISSED");
    return met ? 0 : 3;
}
