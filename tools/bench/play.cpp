/*
 * Compares the CPU use of the game's own loop with two plain reference loops, each played in a
 * child process. play_main is the parent: round by round it starts one child for each variant
 * through run_child, collects CPU seconds per second and prints medians. play_child_main is what
 * those children run; it picks the loop by name, and the loop reports its sprite count just before
 * it starts. The game's count travels back through the parent to the batched reference, so both
 * draw the same number of sprites.
 */
#include "play.hpp"

#include "child.hpp"
#include "median.hpp"
#include "window.hpp"

#include "comets/collisions.hpp"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int crowded_blocks = 250;
// A fixed seed starts std::rand on the same sequence in each game child, so the rounds do not
// differ by the seed.
constexpr unsigned play_seed = 2026;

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
    // Covers the trace file too: a null one ends the child before its ready line, which run_child
    // reports as not ok.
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
    // The tick limit is 36,000, ten minutes of play at 60 ticks a second. It ends the warm-up even
    // if the board never gets crowded, and play then starts with the blocks there are.
    for (int tick = 0;
         tick < 60 * 60 * 10 && active_blocks(game.block, block_count) < crowded_blocks; ++tick) {
        // handle_event takes the event from the game state, so it is put there afresh for each
        // tick.
        game.ev = timer_event;
        handle_event(game);
    }
    // Counted after the warm-up, so the number describes the crowded board. The line must wait
    // until here, because the parent starts its settling second as soon as it arrives.
    tell_parent_ready(sprites_of(game).count);
    run_game(game); // until the parent ends the process
    stop_game(game);
    return 0;
}

// A reference loop: one 60 Hz timer, a frame when one is due and nothing
// waits, as the game's loop does.
int play_reference(Variant variant, int sprite_count) {
    Window window{};
    if (!open_window(window)) {
        return 1;
    }
    ALLEGRO_EVENT_QUEUE* queue = al_create_event_queue();
    ALLEGRO_TIMER* timer = al_create_timer(tick_seconds);
    al_register_event_source(queue, al_get_timer_event_source(timer));
    al_register_event_source(queue, al_get_display_event_source(window.display));
    // Made once before the loop, so building the sprites adds nothing to the measured frames.
    const Sprites sprites = piled_sprites(sprite_count);
    al_start_timer(timer);
    tell_parent_ready(sprites.count);
    // Starts true, so the first event of any kind can bring up a frame before the first tick.
    bool redraw = true;
    int bg_y = 0;
    for (;;) {
        ALLEGRO_EVENT ev;
        al_wait_for_event(queue, &ev);
        if (ev.type == ALLEGRO_EVENT_TIMER) {
            redraw = true;
            bg_y = next_bg_y(bg_y);
        }
        // Drawing waits until the queue is empty. If three ticks have piled up, the sky moves
        // three steps and one frame is drawn, so a slow machine drops frames instead of falling
        // further behind.
        if (redraw && al_is_event_queue_empty(queue)) {
            redraw = false;
            if (variant == batched_variant) {
                batched_frame(window.background, bg_y, window.comet_image, sprites);
            } else {
                bare_frame(window.background, bg_y);
            }
        }
    }
}

} // namespace

// Matches the name against variant_names, the same table the parent takes it from. A missing or
// unknown name returns 1 with no ready line, so the parent sees a failed run.
int play_child_main(int argc, char** argv) {
    const char* name = argc > 2 ? argv[2] : "";
    const int sprites = argc > 3 ? std::atoi(argv[3]) : 0;
    if (std::strcmp(name, variant_names[game_variant]) == 0) {
        return play_game();
    }
    for (const Variant reference : {bare_variant, batched_variant}) {
        if (std::strcmp(name, variant_names[reference]) == 0) {
            return play_reference(reference, sprites);
        }
    }
    return 1;
}

int play_main(int argc, char** argv) {
    const int seconds = positive_argument(argc, argv, 10);
    constexpr int rounds = 3;
    const std::string self = own_path();
    if (self.empty()) {
        return 1;
    }

    std::vector<double> cpu[variant_count];
    std::vector<double> vs_bare;
    std::vector<double> vs_batched;
    int sprites = 0;
    for (int r = 0; r < rounds; ++r) {
        double round_cpu[variant_count] = {};
        // The game goes first in the first round: it tells how many sprites
        // the batched reference draws.
        for (int k = 0; k < variant_count; ++k) {
            // Shifts the order by one each round, so no variant keeps the same place and a slow
            // drift of the machine does not fall on one of them. From the second round on, sprites
            // still holds the count of an earlier game run.
            const auto variant = static_cast<Variant>((k + r) % variant_count);
            const ChildRun run = run_child(self, variant_names[variant], sprites, seconds);
            // One failed child ends the whole mode, since a round without all its figures gives no
            // ratios.
            if (!run.ok) {
                std::fprintf(stderr, "cometfall-bench: the %s loop did not run\n",
                             variant_names[variant]);
                return 1;
            }
            if (variant == game_variant) {
                sprites = run.sprites;
            }
            round_cpu[variant] = run.cpu_per_sec;
            cpu[variant].push_back(run.cpu_per_sec);
        }
        // Ratios are taken within a round, where both sides ran close together: 0.30 against 0.40
        // gives 0.75, even if another round was slower throughout.
        vs_bare.push_back(round_cpu[game_variant] / round_cpu[bare_variant]);
        vs_batched.push_back(round_cpu[game_variant] / round_cpu[batched_variant]);
    }
    const double to_batched = median(vs_batched);
    // The game meets the target when it costs no more than the batched loop; the ratio to the bare
    // loop is printed but not judged.
    const bool met = to_batched <= 1.0;
    std::printf("\nPlay in a real window: CPU seconds per second of play (whole process), "
                "medians of %d rounds of %d s\n\n",
                rounds, seconds);
    std::printf("%-34s %8.3f\n", "game, crowded board", median(cpu[game_variant]));
    std::printf("%-34s %8.3f\n", "bare loop", median(cpu[bare_variant]));
    std::printf("%-34s %8.3f\n", "batched loop, same sprites", median(cpu[batched_variant]));
    std::printf("sprites %d; game/bare %.2f; game/batched %.2f  target game/batched <= 1.00 %s\n",
                sprites, median(vs_bare), to_batched, met ? "met" : "MISSED");
    // 3 marks a missed target, apart from the 1 of a run that could not be measured.
    return met ? 0 : 3;
}
