#pragma once

// cometfall-bench without a mode: how much of the 16.7 ms frame one tick and
// one frame take, on Google Benchmark.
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
// The benchmarks are in ticks.cpp and drawing.cpp, on the boards of
// boards.hpp; this file declares what they share, and units.cpp runs them
// and holds the table of targets.

#include "shell/game.hpp"

#include <benchmark/benchmark.h>

#include <ctime>

constexpr double frame_us = 1e6 / 60.0;

// Runs the benchmarks the arguments choose, then prints the summary with the
// targets. Returns 0 when every target is met, 3 when one is missed, 1 on
// an argument Google Benchmark does not know.
int units_main(int argc, char** argv);

// The state a benchmark ticks or draws, outside the timed region.
extern GameState work;

// The machine is shared: the time this thread spent on the CPU, not the
// wall clock, which would count the time other processes had the cores.
inline double cpu_seconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Keeps one run's microseconds per unit under `name`, for the summary.
void record_units(const char* name, double us);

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
    record_units(name, us);
}
