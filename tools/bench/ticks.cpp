// The tick benchmarks (units.hpp): run_tick, and the mirror's tick with the
// reference steps, on the typical and the worst boards.

#include "mirror.hpp"
#include "played_boards.hpp"
#include "random.hpp"
#include "reference.hpp"
#include "units.hpp"

#include <cstdio>

namespace {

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

// The sink, opened once for the whole run.
std::FILE* sink() {
    static std::FILE* const file = open_sink();
    return file;
}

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

// run_tick's steps with the reference versions where the game has
// faster ones: the simulator's step-by-step tick, whose every pass it checks
// against the game's.
void reference_tick(GameState& g) {
    mirror_tick(g, reference_steps(), nullptr);
}

using Tick = void (*)(GameState&);

// Batches of ticks, each from the next typical state in turn.
void typical_tick(benchmark::State& state, std::FILE* trace, const char* name, Tick tick) {
    const SimSnapshot* typical = typical_boards();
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
    typical_tick(state, sink(), "TypicalTick", run_tick);
}

void TypicalTickReference(benchmark::State& state) {
    typical_tick(state, sink(), "TypicalTickReference", reference_tick);
}

void TypicalTickDevNull(benchmark::State& state) {
    std::FILE* null = std::fopen("/dev/null", "w");
    typical_tick(state, null, "TypicalTickDevNull", run_tick);
    std::fclose(null);
}

void worst_tick(benchmark::State& state, bool unsettled, const char* name, Tick tick) {
    SimSnapshot start_state = worst_board();
    for (int r = 0; r < grid_rows; ++r) {
        start_state.game.opad[r].solid = !unsettled;
    }
    const ProcessValuesScope values(bench_values(sink()));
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

} // namespace

BENCHMARK(TypicalTick)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalTickDevNull)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(TypicalTickReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTick)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTickUnsettled)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(WorstTickReference)->UseManualTime()->Unit(benchmark::kMicrosecond);
