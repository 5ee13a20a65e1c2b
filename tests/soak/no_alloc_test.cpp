// Play allocates nothing: this executable replaces the global allocation
// functions (operator new and delete in all their forms, malloc, calloc,
// realloc and the aligned ones) with counting versions, and requires that
// 10,000 ticks of random play through the simulator, after start-up and a
// warm-up, make no allocation at all.
//
// Built only without the sanitizers, which bring allocators of their own.

#include "player.hpp"
#include "runs.hpp"
#include "sim.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

void note() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}

void* allocate(size_t size) {
    note();
    void* p = __libc_malloc(size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

void* allocate_aligned(size_t size, std::align_val_t alignment) {
    note();
    void* p = __libc_memalign(static_cast<size_t>(alignment), size == 0 ? 1 : size);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}
} // namespace

extern "C" {
void* malloc(size_t size) {
    note();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    note();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    note();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    __libc_free(pointer);
}
void* aligned_alloc(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
void* memalign(size_t alignment, size_t size) {
    note();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    note();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) {
        return 12; // ENOMEM
    }
    *out = p;
    return 0;
}
}

void* operator new(size_t size) {
    return allocate(size);
}
void* operator new[](size_t size) {
    return allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    note();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    note();
    return __libc_malloc(size == 0 ? 1 : size);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return allocate_aligned(size, alignment);
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
    __libc_free(p);
}

namespace {

// Counts the allocations made while `work` runs.
template <typename Work> long allocations_during(Work work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

// The counter itself: every way of allocating is seen.
TEST(NoAllocation, TheCounterSeesEveryAllocation) {
    void* volatile sink = nullptr;
    EXPECT_EQ(allocations_during([&] { sink = std::malloc(16); }), 1);
    std::free(sink);
    EXPECT_EQ(allocations_during([&] { sink = std::calloc(4, 4); }), 1);
    EXPECT_EQ(allocations_during([&] { sink = std::realloc(sink, 64); }), 1);
    std::free(sink);
    EXPECT_EQ(allocations_during([&] { sink = std::aligned_alloc(64, 64); }), 1);
    std::free(sink);
    int* volatile one = nullptr;
    EXPECT_EQ(allocations_during([&] { one = new int(3); }), 1);
    delete one;
    EXPECT_EQ(allocations_during([&] { one = new int[5]; }), 1);
    delete[] one;
    // Allocations inside the C library are seen too: opening a stream makes one.
    std::FILE* file = nullptr;
    EXPECT_GE(allocations_during([&] { file = std::tmpfile(); }), 1);
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    EXPECT_EQ(allocations_during([] {}), 0);
}

TEST(NoAllocation, TenThousandTicksOfPlay) {
    const RunningSim sim =
        start_sim(2024, false); // opens the trace taps: allocates, before the span
    Player player;
    player_start(player, 2024);
    // Warm-up: the first writes, every code path once.
    ASSERT_TRUE(play_until(*sim, player, 2000)) << sim->why;

    const SimCounts before = sim->counts;
    const long counted = allocations_during([&] { play_until(*sim, player, 12000); });
    EXPECT_FALSE(sim->failed) << sim->why;
    EXPECT_EQ(sim->counts.ticks, 12000);
    EXPECT_EQ(counted, 0) << "allocations in 10,000 ticks of play";
    // The span saw the game's busy parts, not an empty board.
    EXPECT_GT(sim->counts.comets_landed, before.comets_landed);
    EXPECT_GT(sim->counts.rows_cleared, before.rows_cleared);
    EXPECT_GT(sim->counts.blocks_started_falling, before.blocks_started_falling);
    std::printf("allocations in 10,000 ticks: %ld; ", counted);
    print_counts(stdout, sim->counts);
}

} // namespace
