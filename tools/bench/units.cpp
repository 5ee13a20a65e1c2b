/*
 * Runs the benchmarks the command line chooses, then holds their medians against limits on the
 * share of a frame. During the runs time_units hands each run's figure to record_units, which
 * files it by name in a map that units_main reads once all runs are over. A name given to
 * time_units must therefore match its row in the table of targets exactly, or the row is not
 * printed.
 */
#include "units.hpp"

#include "median.hpp"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

GameState work;

namespace {

std::map<std::string, std::vector<double>> measured; // us per tick or per frame, every run

} // namespace

void record_units(const char* name, double us) {
    measured[name].push_back(us);
}

int units_main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The targets: a worst tick under 30 us (0.18% of the frame), a typical
    // one under 0.05%.
    struct Target {
        const char* name;
        double limit_pct;
    };
    const double worst_pct = 100.0 * 30.0 / frame_us;
    // A limit of -1 marks a row printed for comparison, which cannot change the exit status.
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
        // A benchmark filtered out on the command line has no figures, so its row is skipped and
        // does not count as missed.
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
    return all_met ? 0 : 3;
}
