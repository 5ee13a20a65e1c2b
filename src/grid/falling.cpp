#include "grid/grid.hpp"

#include "base/wrapping.hpp"
#include "ship/ship.hpp"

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

// Step 6. A falling block exactly one cell above a resting block of its
// column comes to rest there. A block settled here counts as resting when the
// pass reaches its own slot. Nothing starts to fall in this step, so only the
// slots falling as it begins need looking at, in slot order.
static void rest_on_blocks(Block block[], int count) {
    short falling_slots[block_count]; // the pool has no more slots than this
    int listed = 0;
    for (int j = 0; j < count && listed < block_count; ++j) {
        if (block[j].active && !block[j].resting) {
            falling_slots[listed++] = static_cast<short>(j);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        for (int n = 0; n < listed; ++n) {
            Block& above = block[falling_slots[n]];
            if (!above.resting && above.x == block[i].x && above.y + cell_px == block[i].y) {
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
