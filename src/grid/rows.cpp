#include "grid/grid.hpp"

void register_blocks(Block block[], int count, const int tab[][2], PointList liniab[],
                     PointList liniaf[]) {
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || block[i].registered) {
            continue;
        }
        const int r = row_at(tab, block[i].y);
        if (r < 0) {
            continue; // between rows: never registers
        }
        const int p = liniaf[r].find_x(block[i].x);
        if (p < 0) {
            continue; // the cell is already listed as occupied: retried every tick
        }
        // A falling block registers too, and its cell stays listed as
        // occupied after it has fallen on.
        liniab[r].push_back({block[i].x, block[i].y});
        liniab[r].sort();
        block[i].registered = true;
        liniaf[r].erase(p);
    }
}

void clear_full_rows(Block block[], int count, const PointList linie[], PointList liniab[],
                     PointList liniaf[], OpadRow opad[]) {
    for (int r = 0; r < grid_rows; ++r) {
        if (!(liniab[r] == linie[r])) {
            continue;
        }
        opad[r].solid = false;
        liniab[r].clear();
        liniaf[r] = linie[r];
        const int y = linie[r][0][1];
        // Every block lying on the row goes, registered or not, resting or
        // falling; a cell the lists call occupied may in fact be empty.
        for (int i = 0; i < count; ++i) {
            if (block[i].active && block[i].y == y && linie[r].find_x(block[i].x) >= 0) {
                block[i].active = false;
                block[i].registered = false;
            }
        }
    }
}
