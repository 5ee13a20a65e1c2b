#include "grid/grid.hpp"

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

// The first live comet exactly on the bottom row's centre, or -1.
static int comet_on_bottom_row(const Comet comets[], int comet_count) {
    for (int j = 0; j < comet_count; ++j) {
        if (comets[j].live && comets[j].y == bottom_row_y) {
            return j;
        }
    }
    return -1;
}

// Comets that meet block i: stack one cell above it, or vanish against a
// block standing in the top row. Heights are compared without adding to the
// comet's y, which can be anywhere after a long fall.
static void meet_block(Block block[], int count, int i, Comet comets[], int comet_count) {
    for (int k = 0; k < comet_count; ++k) {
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
    for (int i = 0; i < count; ++i) {
        if (!block[i].active) {
            const int j = comet_on_bottom_row(comets, comet_count);
            if (j >= 0) {
                make_block(block[i], comets[j]);
                comets[j].live = false;
            }
        }
        if (block[i].active) {
            meet_block(block, count, i, comets, comet_count);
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
        // A block less than half a cell below the top edge is not drawn at all.
        if (block[i].active && block[i].y - half_cell_px >= 0) {
            al_draw_bitmap(image, static_cast<float>(block[i].x - half_cell_px),
                           static_cast<float>(block[i].y - half_cell_px), 0);
        }
    }
}
