#include "frames.hpp"

#include "boards.hpp"
#include "median.hpp"
#include "window.hpp"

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
    al_destroy_display(window.display);
    return all_met ? 0 : 3;
}
