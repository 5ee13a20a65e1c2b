// cometfall-bench: how much of the 16.7 ms frame one tick and one frame take.
//
//   TypicalTick        run_tick on states taken from random play after
//                      thousands of ticks, the trace going to a sink in memory
//   TypicalTickDevNull the same with the trace written and flushed to
//                      /dev/null, as the game writes to its standard output
//   WorstTick          the fullest state the pools allow: 20 live comets,
//                      50 live bullets, 600 blocks of which 300 fall, mode 2
//   WorstTickUnsettled the same with every row's solid flag down, so every
//                      resting block on a row centre starts to fall
//   ...Reference       the same ticks with the reference versions of
//                      the three steps that run in a faster form (spawning,
//                      landing, falling), for comparison: the simulator's
//                      step-by-step tick (mirror_tick)
//   DrawTypical/Worst  draw_frame on a memory bitmap, then the clear (the
//                      library's software path, not the window's)
//
// Each reports us_per_unit, the microseconds per tick (or per frame), and
// budget_pct, its share of the 1/60 s frame. A summary with the targets follows the table: the
// median of the repetitions (--benchmark_repetitions) of each.
//
// The frame in a real window, where a player's CPU goes, is measured by the
// modes --frames (frames.hpp) and --play (play.hpp).

#include "frames.hpp"
#include "median.hpp"
#include "mirror.hpp"
#include "play.hpp"
#include "player.hpp"
#include "random.hpp"
#include "reference.hpp"
#include "runs.hpp"
#include "sim.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr double frame_us = 1e6 / 60.0;

// A trace sink in memory: stdio's work without a system call.
ssize_t discard(void*, const char*, size_t size) {
    return static_cast<ssize_t>(size);
}
char sink_buffer[256];

std::FILE* open_sink() {
    const cookie_io_functions_t functions{nullptr, discard, nullptr, nullptr};
    std::FILE* file = fopencookie(nullptr, "w", functions);
    std::setvbuf(file, sink_buffer, _IOFBF, sizeof sink_buffer);
    return file;
}

std::FILE* sink = nullptr;

// The process-wide values of a benchmarked game: those of a game's start, the
// trace going to `trace`, comets placed by the simulator's seeded source.
ProcessValues bench_values(std::FILE* trace) {
    return ProcessValues{start_play_values, trace, sim_comet_random};
}

// Sets the process-wide values for the life of a scope and puts back, as it
// ends, the ones it found.
class ProcessValuesScope {
  public:
    explicit ProcessValuesScope(const ProcessValues& values) : saved_(process_values()) {
        set_process_values(values);
    }
    ~ProcessValuesScope() { set_process_values(saved_); }
    ProcessValuesScope(const ProcessValuesScope&) = delete;
    ProcessValuesScope& operator=(const ProcessValuesScope&) = delete;

  private:
    ProcessValues saved_;
};

// Typical play: snapshots every 1,000 ticks of random play, from tick 3,000 on.
constexpr int typical_count = 24;
SimSnapshot* typical = nullptr;

void make_typical() {
    if (typical != nullptr) {
        return;
    }
    typical = new SimSnapshot[typical_count];
    int taken = 0;
    for (std::uint64_t seed = 1; taken < typical_count; ++seed) {
        // Random play through the game's own pass, every pass checked, as
        // the simulator plays.
        const RunningSim sim = start_sim(seed, false);
        Player player;
        player_start(player, seed);
        for (long long next = 3000; next <= 8000 && taken < typical_count; next += 1000) {
            if (!play_until(*sim, player, next)) {
                std::fprintf(stderr, "typical board, seed %llu tick %lld: %s\n",
                             static_cast<unsigned long long>(seed), sim->fail_tick, sim->why);
                std::exit(1);
            }
            take_snapshot(sim->game, typical[taken++]);
        }
    }
}

// The fullest tick the pools allow.
SimSnapshot* worst = nullptr;

void make_worst() {
    if (worst != nullptr) {
        return;
    }
    worst = new SimSnapshot;
    GameState& g = worst->game;
    g = GameState{};
    init_game(g);
    // Mode 2: every live bullet moves by its slot's own step.
    g.weapon = 2;
    worst->values = SimValues{{{false, false, true, false}, false, 0, false}, 12345};
    // The ship in the middle of the board, touching a few blocks.
    g.ship.x = 400;
    g.ship.y = 300;
    // 50 bullets between the columns (no comet is hit), low enough to stay
    // in the window after the largest spread step of 260 pixels.
    for (int i = 0; i < bullet_count; ++i) {
        g.bullets[i].live = true;
        g.bullets[i].x = 40 + 40 * (i % 19);
        g.bullets[i].y = 560 - 4 * (i % 10);
    }
    // 20 live comets, one per column above the window; the other 20 records
    // hold columns too, so their placement attempts fail after the full scan.
    for (int i = 0; i < comet_count; ++i) {
        g.comets[i].x = iksy[i % comet_columns];
        g.comets[i].y = -560 + 20 * (i % comet_columns);
        g.comets[i].live = i < comet_columns;
    }
    // 300 resting blocks: every cell of columns 0 to 18 on its row centre,
    // registered, and column 19 resting between rows; 300 falling blocks
    // between the rows in every column.
    int slot = 0;
    for (int r = 0; r < grid_rows; ++r) {
        g.liniab[r].clear();
        g.liniaf[r].clear();
        for (int c = 0; c < grid_columns; ++c) {
            Block& b = g.block[slot++];
            b.active = true;
            b.resting = true;
            b.x = column_x(c);
            b.y = c < grid_columns - 1 ? row_y(r) : row_y(r) + (r < grid_rows - 1 ? -10 : 10);
            b.registered = c < grid_columns - 1;
            if (b.registered) {
                g.liniab[r].push_back({b.x, row_y(r)});
            } else {
                g.liniaf[r].push_back({column_x(c), row_y(r)});
            }
        }
        g.opad[r].solid = true;
    }
    for (int k = 0; k < 300; ++k) {
        Block& b = g.block[slot++];
        b.active = true;
        b.resting = false;
        b.registered = false;
        b.x = column_x(k % grid_columns);
        b.y = row_y(k / grid_columns) - 10; // passes no row centre this tick
    }
}

// The machine is shared: the time this thread spent on the CPU, not the
// wall clock, which would count the time other processes had the cores.
double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

std::map<std::string, std::vector<double>> measured; // us per tick or per frame, every run

GameState work; // the tick's state, outside the timed region

// The benchmark's iterations: each readies the work with `ready`, untimed,
// then times `run`, which does `units` ticks or frames. Reports the
// microseconds per unit under `name`.
template <class Ready, class Run>
void time_units(benchmark::State& state, const char* name, int units, Ready ready, Run run) {
    double seconds = 0;
    long long done = 0;
    for (auto _ : state) {
        ready();
        const double start = cpu_seconds();
        run();
        const double s = cpu_seconds() - start;
        state.SetIterationTime(s);
        seconds += s;
        done += units;
    }
    benchmark::DoNotOptimize(work.ship.lives);
    const double us = seconds * 1e6 / static_cast<double>(done);
    state.counters["us_per_unit"] = us;
    state.counters["budget_pct"] = 100.0 * us / frame_us;
    measured[name].push_back(us);
}

// run_tick's steps with the reference versions where the game has
// faster ones: the simulator's step-by-step tick, whose every pass it checks
// against the game's.
void reference_tick(GameState& g) {
    mirror_tick(g, reference_steps(), nullptr);
}

using Tick = void (*)(GameState&);

// Batches of ticks, each from the next typical state in turn.
void typical_tick(benchmark::State& state, std::FILE* trace, const char* name, Tick tick) {
    make_typical();
    const ProcessValuesScope values(bench_values(trace));
    constexpr int batch = 64;
    int next = 0;
    time_units(
        state, name, batch,
        [&] {
            restore_snapshot(typical[next], work);
            next = (next + 1) % typical_count;
        },
        [&] {
            for (int t = 0; t < batch; ++t) {
                tick(work);
            }
        });
}

void TypicalTick(benchmark::State& state) {
    typical_tick(state, sink, "TypicalTick", run_tick);
}

void TypicalTickReference(benchmark::State& state) {
    typical_tick(state, sink, "TypicalTickReference", reference_tick);
}

void TypicalTickDevNull(benchmark::State& state) {
    std::FILE* null = std::fopen("/dev/null", "w");
    typical_tick(state, null, "TypicalTickDevNull", run_tick);
    std::fclose(null);
}

void worst_tick(benchmark::State& state, bool unsettled, const char* name, Tick tick) {
    make_worst();
    SimSnapshot start_state = *worst;
    for (int r = 0; r < grid_rows; ++r) {
        start_state.game.opad[r].solid = !unsettled;
    }
    const ProcessValuesScope values(bench_values(sink));
    time_units(
        state, name, 1, [&] { restore_snapshot(start_state, work); }, [&] { tick(work); });
}

void WorstTick(benchmark::State& state) {
    worst_tick(state, false, "WorstTick", run_tick);
}
void WorstTickReference(benchmark::State& state) {
    worst_tick(state, false, "WorstTickReference", reference_tick);
}
void WorstTickUnsettled(benchmark::State& state) {
    worst_tick(state, true, "WorstTickUnsettled", run_tick);
}

// --- Drawing -------------------------------------------------------------------

ALLEGRO_BITMAP* target = nullptr;
ALLEGRO_BITMAP* background = nullptr;
ALLEGRO_BITMAP* comet_image = nullptr;
ALLEGRO_BITMAP* ship_image = nullptr;

ALLEGRO_BITMAP* make_image(int w, int h, bool round) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(w, h);
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w;
            const int dy = 2 * y - h;
            const bool inside = !round || dx * dx + dy * dy <= w * w;
            if (inside) {
                al_put_pixel(x, y,
                             al_map_rgba(static_cast<unsigned char>(x * 255 / w),
                                         static_cast<unsigned char>(y * 255 / h), 160, 255));
            }
        }
    }
    return bitmap;
}

bool drawing_ready() {
    if (target != nullptr) {
        return true;
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_primitives_addon()) {
        return false;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    background = make_image(window_w, window_h, false);
    comet_image = make_image(40, 40, true);
    ship_image = make_image(45, 31, false);
    target = al_create_bitmap(window_w, window_h);
    al_set_target_bitmap(target);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    return true;
}

void draw(benchmark::State& state, const SimSnapshot* snapshots, int count, const char* name) {
    if (!drawing_ready()) {
        state.SkipWithError("no drawing library");
        return;
    }
    int next = 0;
    time_units(
        state, name, 1,
        [&] {
            restore_snapshot(snapshots[next], work);
            next = (next + 1) % count;
            work.background = background;
            work.comet_image = comet_image;
            work.ship_image = ship_image;
        },
        [] {
            // The frame without the flip: its layers, then the clear that
            // prepares the next one.
            draw_frame(work);
            al_clear_to_color(al_map_rgb(0, 0, 0));
        });
}

void DrawTypical(benchmark::State& state) {
    make_typical();
    draw(state, typical, typical_count, "DrawTypical");
}

void DrawWorst(benchmark::State& state) {
    make_worst();
    draw(state, worst, 1, "DrawWorst");
}

} // namespace

BENCHMARK(TypicalTick)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalTickDevNull)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalTickReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTick)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTickUnsettled)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTickReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawTypical)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawWorst)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    // The frame in a real window has modes of its own (frames.hpp, play.hpp).
    if (argc > 1 && std::strcmp(argv[1], "--frames") == 0) {
        return frames_main(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--play") == 0) {
        return play_main(argc, argv);
    }
    if (argc > 1 && std::strcmp(argv[1], "--play-child") == 0) {
        return play_child_main(argc, argv);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    sink = open_sink();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The targets: a worst tick under 30 us (0.18% of the frame), a typical
    // one under 0.05%.
    struct Target {
        const char* name;
        double limit_pct;
    };
    const double worst_pct = 100.0 * 30.0 / frame_us;
    const Target targets[] = {{"TypicalTick", 0.05},
                              {"TypicalTickDevNull", -1},
                              {"TypicalTickReference", -1},
                              {"WorstTick", worst_pct},
                              {"WorstTickUnsettled", worst_pct},
                              {"WorstTickReference", -1},
                              {"DrawTypical", -1},
                              {"DrawWorst", -1}};
    std::printf("\n%-20s %12s %12s  %s\n", "", "us", "% of 16.7ms", "target");
    bool all_met = true;
    for (const Target& t : targets) {
        const auto it = measured.find(t.name);
        if (it == measured.end()) {
            continue;
        }
        const double us = median(it->second); // of the repetitions
        const double pct = 100.0 * us / frame_us;
        if (t.limit_pct < 0) {
            std::printf("%-20s %12.2f %12.4f\n", t.name, us, pct);
        } else {
            const bool met = pct < t.limit_pct;
            all_met = all_met && met;
            std::printf("%-20s %12.2f %12.4f  < %.2f%% %s\n", t.name, us, pct, t.limit_pct,
                        met ? "met" : "MISSED");
        }
    }
    if (sink != nullptr) {
        std::fclose(sink);
    }
    return all_met ? 0 : 3;
}
