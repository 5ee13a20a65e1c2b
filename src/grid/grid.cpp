/*
 * Sets up the block pool and row tables that the landing, falling and row-clearing code works on,
 * and counts the blocks in play.
 */
#include "grid/grid.hpp"

#include <algorithm>

void build_grid(Block block[], int count, PointList linie[], OpadRow opad[], int tab[][2],
                PointList liniaf[]) {
    for (int i = 0; i < count; ++i) {
        block[i].active = false;
        block[i].resting = true;
        block[i].registered = false;
        // make_block leaves the extents alone, so the values set here serve every block the slot
        // later holds.
        block[i].boundx = block_half_extent;
        block[i].boundy = block_half_extent;
    }
    for (int r = 0; r < grid_rows; ++r) {
        for (int c = 0; c < grid_columns; ++c) {
            // Ascending x matters: clear_full_rows compares this list point by point with the
            // sorted occupied list.
            linie[r].push_back({column_x(c), row_y(r)});
        }
    }
    for (int r = 0; r < grid_rows; ++r) {
        opad[r].points = linie[r];
        opad[r].solid = true;
    }
    // Row 0's pair, {0, 580}, comes with the GameState it belongs to.
    for (int r = 1; r < grid_rows; ++r) {
        tab[r][0] = r;
        tab[r][1] = row_y(r);
    }
    for (int r = 0; r < grid_rows; ++r) {
        liniaf[r] = linie[r];
    }
}

int active_blocks(const Block block[], int count) {
    return static_cast<int>(
        std::count_if(block, block + count, [](const Block& one) { return one.active; }));
}
