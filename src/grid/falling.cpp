#include "grid/grid.hpp"

#include "shell/wrapping.hpp"

// Each step is a full pass before the next begins; the order makes the timing.
void drop_blocks(Block block[], int count, OpadRow opad[], PointList liniab[], int tab[][2]) {
    // 1. Start falling: resting blocks on a row centre above a row that is not
    //    solid. Blocks in row 0 or between rows never start.
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        for (int r = 1; r < grid_rows; ++r) {
            if (block[i].y == opad[r].points[0][1] && !opad[r - 1].solid) {
                block[i].resting = false;
            }
        }
    }
    // 2. Fall. A block starting one cell above a resting block moves 5 px
    //    before step 6 can catch it, so it passes through that block.
    for (int i = 0; i < count; ++i) {
        if (block[i].active && !block[i].resting) {
            block[i].y += block_fall_px;
        }
    }
    // 3. A row with any cell listed as occupied is solid...
    for (int r = 0; r < grid_rows; ++r) {
        if (!liniab[r].empty()) {
            opad[r].solid = true;
        }
    }
    // 4. ...unless a falling block is at its centre or has last passed it.
    //    This counts the tick a block comes to rest in, too.
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || block[i].resting) {
            continue;
        }
        for (int r = 0; r < grid_rows; ++r) {
            if (tab[r][1] <= block[i].y) {
                opad[r].solid = false;
                break;
            }
        }
    }
    // 5. Rest on the bottom.
    for (int i = 0; i < count; ++i) {
        if (block[i].active && !block[i].resting && block[i].y == bottom_row_y) {
            block[i].resting = true;
            block[i].y = bottom_row_y;
            block[i].registered = false;
        }
    }
    // 6. Rest exactly one cell above a resting block of the same column. A
    //    block settled here counts as resting when the pass reaches its slot.
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        for (int j = 0; j < count; ++j) {
            if (block[j].active && !block[j].resting && block[j].x == block[i].x &&
                block[j].y + cell_px == block[i].y) {
                block[j].resting = true;
                block[j].y = block[i].y - cell_px;
                block[j].registered = false;
                block[i].registered = false;
            }
        }
    }
}

void collide_blocks_ship(Block block[], int count, PointList liniab[], PointList liniaf[],
                         int tab[][2], Ship& ship) {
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
