/*
 * Steps a 64-bit counter and scrambles it into each random value, and keeps one file-wide
 * generator for the comet draws whose whole state is a single integer.
 */
#include "random.hpp"

std::uint64_t SimRng::next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int SimRng::below(int n) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

// between(3, 5) adds below(3), 0 to 2, to 3; hi must not be less than lo.
int SimRng::between(int lo, int hi) {
    return lo + below(hi - lo + 1);
}

bool SimRng::chance(int per_mille) {
    return below(1000) < per_mille;
}

static SimRng comet_rng{0};

void seed_comet_random(std::uint64_t seed) {
    comet_rng.state = seed;
}

int sim_comet_random() {
    // 31 bits: never negative, as rand's values are not.
    return static_cast<int>(comet_rng.next() >> 33);
}

std::uint64_t comet_random_state() {
    return comet_rng.state;
}

void set_comet_random_state(std::uint64_t state) {
    comet_rng.state = state;
}
