#include "frames.hpp"

#include "boards.hpp"
#include "median.hpp"
#include "window.hpp"

#include "shell/window_scale.hpp"

#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace {

double process_cpu_seconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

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

// The window sizes the frame is timed at: the game's own, twice that, and
// the whole screen, as when the desktop makes the window fullscreen.
struct WindowSize {
    const char* name;
    int width;
    int height;
};

// Resizes the window and fits the board as the game does on a resize event,
// then shows one frame, after which the GL driver draws at the new size (the
// library asks for no size the window already has: it would wait for a
// change that never comes).
// False when the window does not take the size.
bool resize_window(ALLEGRO_DISPLAY* display, int width, int height, GameState& game) {
    const bool same =
        al_get_display_width(display) == width && al_get_display_height(display) == height;
    if (!same &&
        (!al_resize_display(display, width, height) || al_get_display_width(display) != width ||
         al_get_display_height(display) != height)) {
        return false;
    }
    ALLEGRO_EVENT resized{};
    resized.type = ALLEGRO_EVENT_DISPLAY_RESIZE;
    resized.display.source = display;
    follow_window(resized);
    render_frame(game);
    return true;
}

// The game's frame (render_frame) at each window size, on the empty board
// and the crowded one of 600 blocks: CPU ms per frame, medians of the rounds,
// beside the pixels a frame draws (the board's, plus the window's where the
// board is drawn scaled on it) and, against 800 x 600, each size's ratio of
// cost to pixels. Figures only: no target.
bool report_window_sizes(const Window& window, GameState boards[], int board_count,
                         const Sprites sprites[], int rounds, int frames) {
    ALLEGRO_MONITOR_INFO monitor{};
    if (!al_get_monitor_info(0, &monitor)) {
        std::fprintf(stderr, "cometfall-bench: no monitor to size the fullscreen window\n");
        return false;
    }
    const WindowSize sizes[] = {
        {"800x600", window_w, window_h},
        {"1600x1200", 2 * window_w, 2 * window_h},
        {"fullscreen", monitor.x2 - monitor.x1, monitor.y2 - monitor.y1},
    };
    constexpr int size_count = 3;
    std::vector<double> ms[size_count][2];
    for (int r = 0; r < rounds; ++r) {
        for (int s = 0; s < size_count; ++s) {
            if (!resize_window(window.display, sizes[s].width, sizes[s].height, boards[0])) {
                std::fprintf(stderr, "cometfall-bench: the window did not take %dx%d\n",
                             sizes[s].width, sizes[s].height);
                return false;
            }
            for (int b = 0; b < 2; ++b) {
                const int board = b == 0 ? 0 : board_count - 1;
                ms[s][b].push_back(
                    1e3 * time_frames(game_variant, boards[board], sprites[board], frames));
            }
        }
    }
    resize_window(window.display, window_w, window_h, boards[0]);

    std::printf("\nThe game's frame at window sizes: CPU ms per frame (whole process), medians "
                "of %d rounds of %d frames\n\n",
                rounds, frames);
    std::printf("%-11s %10s %10s %11s %9s %10s %13s\n", "window", "size", "board", "pixels",
                "0 blocks", "600 blocks", "ms/px vs 1x");
    const auto pixels_drawn = [](const WindowSize& size) {
        const long board = static_cast<long>(window_w) * window_h;
        const bool scaled = size.width != window_w || size.height != window_h;
        return board + (scaled ? static_cast<long>(size.width) * size.height : 0);
    };
    const double one_x = median(ms[0][1]) / static_cast<double>(pixels_drawn(sizes[0]));
    for (int s = 0; s < size_count; ++s) {
        const BoardFit fit = fit_board(sizes[s].width, sizes[s].height);
        const long pixels = pixels_drawn(sizes[s]);
        char size[24];
        char board[24];
        std::snprintf(size, sizeof size, "%dx%d", sizes[s].width, sizes[s].height);
        std::snprintf(board, sizeof board, "%dx%d", fit.w, fit.h);
        std::printf("%-11s %10s %10s %11ld %9.3f %10.3f %13.2f\n", sizes[s].name, size, board,
                    pixels, median(ms[s][0]), median(ms[s][1]),
                    median(ms[s][1]) / static_cast<double>(pixels) / one_x);
    }
    return true;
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
        frame_board(boards[b], board_sizes[b]);
        boards[b].background = window.background;
        boards[b].comet_image = window.comet_image;
        boards[b].ship_image = window.ship_image;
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
    if (!report_window_sizes(window, boards, board_count, sprites, rounds, frames_per_round)) {
        return 1;
    }
    release_board();
    al_destroy_display(window.display);
    return all_met ? 0 : 3;
}
