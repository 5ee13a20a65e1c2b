#include "grid/grid.hpp"

#include "base/wrapping.hpp"
#include "ship/ship.hpp"

#include <algorithm>
#include <iterator>

// Step 1. Resting blocks on a row centre above a row that is not solid start
// to fall; blocks in row 0 or between rows never do. The flags do not change
// in this step, so the rows that let blocks go are listed first: in most
// ticks there are none.
static void start_falling(Block block[], int count, const OpadRow opad[]) {
    int start_y[grid_rows];
    int starts = 0;
    for (int r = 1; r < grid_rows; ++r) {
        if (!opad[r - 1].solid) {
            start_y[starts++] = opad[r].points[0][1];
        }
    }
    for (int i = 0; starts > 0 && i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        for (int s = 0; s < starts; ++s) {
            if (block[i].y == start_y[s]) {
                block[i].resting = false;
            }
        }
    }
}

// Step 3. A row with any cell listed as occupied is solid. It reads only the
// lists, so it runs before the blocks move.
static void mark_occupied_rows_solid(OpadRow opad[], const PointList liniab[]) {
    for (int r = 0; r < grid_rows; ++r) {
        if (!liniab[r].empty()) {
            opad[r].solid = true;
        }
    }
}

// Steps 2, 4 and 5, which each look at one block only, in one pass. Returns
// how many blocks are still falling.
static int fall(Block block[], int count, OpadRow opad[], const int tab[][2]) {
    int falling = 0;
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || block[i].resting) {
            continue;
        }
        // 2. A block starting one cell above a resting block moves 5 px
        //    before step 6 can catch it, so it passes through that block.
        block[i].y += block_fall_px;
        // 4. The row the block is at, or has last passed, is not solid; this
        //    counts the tick a block comes to rest in, too.
        for (int r = 0; r < grid_rows; ++r) {
            if (tab[r][1] <= block[i].y) {
                opad[r].solid = false;
                break;
            }
        }
        // 5. Rest on the bottom.
        if (block[i].y == bottom_row_y) {
            block[i].resting = true;
            block[i].registered = false;
        } else {
            ++falling;
        }
    }
    return falling;
}

// Step 6 files the falling blocks by position: one bucket per column and
// 40-pixel band of y, with one more column for an x off the column centres
// and one more band for a y off the board. Blocks at the same position always
// share a bucket, whatever the position.
constexpr int bucket_columns = grid_columns + 1;
constexpr int bucket_bands = grid_rows + 1;

static int bucket_of(int x, int y) {
    const int c = column_at(x);
    const int band = y >= 0 && y < window_h ? y / cell_px : grid_rows;
    return (c >= 0 ? c : grid_columns) * bucket_bands + band;
}

// The falling slots of each bucket as a chain through the slots, lowest
// slot first. It has room for the whole pool, the only array drop_blocks
// is given.
struct FallingIndex {
    short first[bucket_columns * bucket_bands]; // -1: no falling block there
    short next[block_count];                    // -1: the last of its bucket
};

static void file_falling(FallingIndex& index, const Block block[], int count) {
    std::fill(std::begin(index.first), std::end(index.first), short{-1});
    // From the highest slot down, each in front of its bucket's chain.
    for (int j = std::min(count, block_count) - 1; j >= 0; --j) {
        if (block[j].active && !block[j].resting) {
            short& first = index.first[bucket_of(block[j].x, block[j].y)];
            index.next[j] = first;
            first = static_cast<short>(j);
        }
    }
}

// Step 6. A falling block exactly one cell above a resting block of its
// column comes to rest where it is, and the block beneath it loses its
// registration; its cell's listing does not change. The resting slots are
// visited in ascending order, and a block settled here counts as resting
// when the visit reaches its own slot: then it catches a block above it in
// turn, whatever that block's slot. A block settled after the visit has
// passed its slot catches nothing in this tick.
//
// This is the plain rule, every resting slot against every falling slot,
// with the falling slots narrowed down to one bucket: nothing starts to fall
// and nothing moves in this step, so every block that can be falling one
// cell above block i was filed, before the visits, in the bucket of that
// position. The test on each is the plain rule's, on the flags as they are.
static void rest_on_blocks(Block block[], int count) {
    FallingIndex index;
    file_falling(index, block, count);
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        const int x = block[i].x;
        const int above_y = block[i].y - cell_px;
        for (int j = index.first[bucket_of(x, above_y)]; j >= 0; j = index.next[j]) {
            Block& above = block[j];
            if (!above.resting && above.x == x && above.y == above_y) {
                above.resting = true;
                above.registered = false;
                block[i].registered = false;
            }
        }
    }
}

// The six steps of falling, in an order that keeps their timing: step 1 is a
// pass of its own; step 3 reads only the row lists, so it can run next,
// before any block moves; steps 2, 4 and 5 each look at one block, so they
// share one pass; step 6 needs every block moved and runs last, only while
// something is still falling.
void drop_blocks(Block block[], int count, OpadRow opad[], const PointList liniab[],
                 const int tab[][2]) {
    start_falling(block, count, opad);
    mark_occupied_rows_solid(opad, liniab);
    if (fall(block, count, opad, tab) > 0) {
        rest_on_blocks(block, count);
    }
}

void collide_blocks_ship(Block block[], int count, PointList liniab[], PointList liniaf[],
                         const int tab[][2], Ship& ship) {
    if (ship_hit) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !touches_ship(ship, ship_half_height_vs_blocks, block[i].x,
                                              block[i].y, block[i].boundx, block[i].boundy)) {
            continue;
        }
        const int r = row_at(tab, block[i].y);
        if (r >= 0) {
            const int p = liniab[r].find_x(block[i].x);
            if (p >= 0) {
                liniab[r].erase(p);
                liniab[r].sort();
                liniaf[r].push_back({block[i].x, block[i].y});
            }
        }
        // A block hit starts no post-hit period: every block touching the
        // ship in this tick costs a life.
        ship.lives = wrapping_add(ship.lives, -1);
        block[i].active = false;
        block[i].registered = false;
    }
}
