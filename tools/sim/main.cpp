// cometfall-sim: plays the game headless with random input and checks it.
//
//   cometfall-sim [--seed S] [--ticks N] [--reference]
//
// --reference mirrors every pass with the reference versions of the sped-up tick
// steps and requires the same state after every pass. Prints a summary; on a
// violation prints the seed and the tick and exits with status 1.

#include "runs.hpp"
#include "sim.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void usage() {
    std::fprintf(stderr, "usage: cometfall-sim [--seed S] [--ticks N] [--reference]\n");
}

int main(int argc, char** argv) {
    unsigned long long seed = 1;
    long long ticks = 100000;
    bool reference = false;
    for (int i = 1; i < argc; ++i) {
        char* end = nullptr;
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = std::strtoull(argv[++i], &end, 0);
        } else if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            ticks = std::strtoll(argv[++i], &end, 0);
            if (ticks < 0) {
                end = argv[i];
            }
        } else if (std::strcmp(argv[i], "--reference") == 0) {
            reference = true;
            continue;
        } else {
            usage();
            return 2;
        }
        if (end == nullptr || *end != '\0') {
            usage();
            return 2;
        }
    }
    const auto start = std::chrono::steady_clock::now();
    const SimResult result = sim_run(seed, ticks, reference);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::printf("seed %llu%s: ", seed, reference ? " (reference replay)" : "");
    print_counts(stdout, result.counts);
    std::printf("%.2f s, %.2f us per tick\n", seconds,
                result.ticks > 0 ? seconds * 1e6 / static_cast<double>(result.ticks) : 0.0);
    if (!result.ok) {
        std::printf("VIOLATION seed %llu tick %lld: %s\n", seed, result.fail_tick, result.why);
        return 1;
    }
    return 0;
}
