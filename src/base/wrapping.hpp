#pragma once

// Counters that run for as long as the game does (lives counting down, a
// comet that fell off the grid, the post-hit event counter) wrap around
// instead of overflowing: the sum is taken modulo 2^32, which is well defined.
constexpr int wrapping_add(int a, int b) {
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
