#include "grid/grid.hpp"

#include "comets/comets.hpp"

#include <allegro5/allegro.h>

static void make_block(Block& slot, const Comet& comet) {
    slot.active = true;
    slot.x = comet.x;
    slot.y = comet.y;
    slot.resting = true;
    slot.registered = false;
}

static int first_free_slot(const Block block[], int count) {
    for (int m = 0; m < count; ++m) {
        if (!block[m].active) {
            return m;
        }
    }
    return -1;
}

// A range of comet indices, first to last inclusive; empty while first > last.
struct CometRange {
    int first;
    int last;

    void add(int k) {
        first = std::min(first, k);
        last = std::max(last, k);
    }
};

// Where land_comets needs to look. Comets do not move while it runs and only
// ever lose their live flag, and only a live comet at y -20 or lower can land,
// stack or be taken by the top rule: the ranges of such comets, per column
// and on the bottom row, are taken once and hold every comet that can act.
// Each column has at most one live comet, so a block's scan is one comet long.
struct NearComets {
    CometRange column[grid_columns + 1]; // the last for x off the column centres
    CometRange bottom_row;

    static int column_of(int x) {
        const int c = column_at(x);
        return c >= 0 ? c : grid_columns;
    }
};

static NearComets near_comets(const Comet comets[], int comet_count) {
    NearComets near;
    const CometRange empty{comet_count, -1};
    std::fill(std::begin(near.column), std::end(near.column), empty);
    near.bottom_row = empty;
    for (int k = 0; k < comet_count; ++k) {
        if (comets[k].live && comets[k].y >= row_y(grid_rows - 1) - cell_px) {
            near.column[NearComets::column_of(comets[k].x)].add(k);
            if (comets[k].y == bottom_row_y) {
                near.bottom_row.add(k);
            }
        }
    }
    return near;
}

// The first live comet exactly on the bottom row's centre, or -1.
static int comet_on_bottom_row(const Comet comets[], CometRange range) {
    for (int j = range.first; j <= range.last; ++j) {
        if (comets[j].live && comets[j].y == bottom_row_y) {
            return j;
        }
    }
    return -1;
}

// Comets that meet block i: stack one cell above it, or vanish against a
// block standing in the top row. Heights are compared without adding to the
// comet's y, which can be anywhere after a long fall.
static void meet_block(Block block[], int count, int i, Comet comets[], CometRange range) {
    for (int k = range.first; k <= range.last; ++k) {
        Comet& comet = comets[k];
        if (comet.x != block[i].x) {
            continue;
        }
        const int cell_above_y = block[i].y - cell_px;
        if (comet.live && comet.y == cell_above_y && comet.y > 0) {
            // The new block may land before or after slot i; after it, the
            // rest of this pass visits it too.
            const int m = first_free_slot(block, count);
            if (m >= 0) {
                make_block(block[m], comet);
            }
            comet.live = false;
        } else if (comet.y >= cell_above_y && block[i].y == row_y(grid_rows - 1)) {
            comet.live = false;
        }
    }
}

void land_comets(Block block[], int count, Comet comets[], int comet_count) {
    const NearComets near = near_comets(comets, comet_count);
    for (int i = 0; i < count; ++i) {
        if (!block[i].active) {
            const int j = comet_on_bottom_row(comets, near.bottom_row);
            if (j >= 0) {
                make_block(block[i], comets[j]);
                comets[j].live = false;
            }
        }
        if (block[i].active) {
            meet_block(block, count, i, comets, near.column[NearComets::column_of(block[i].x)]);
        }
    }
    for (int i = 0; i < count; ++i) {
        if (block[i].active && block[i].y <= top_removal_y) {
            block[i].active = false;
        }
    }
}

void draw_blocks(const Block block[], int count, ALLEGRO_BITMAP* image) {
    for (int i = 0; i < count; ++i) {
        if (block_shown(block[i])) {
            al_draw_bitmap(image, static_cast<float>(block[i].x - half_cell_px),
                           static_cast<float>(block[i].y - half_cell_px), 0);
        }
    }
}
