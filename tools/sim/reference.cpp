/*
 * Places comets, turns landed ones into blocks and lets blocks fall, each by plain scans over the
 * arrays passed in and with no state kept between calls. reference_steps hands the three to the
 * mirror in one StepFunctions value, so the caller decides when each runs. Slot order is part of
 * the rules: a slot changed early in a scan is seen by the later ones, and the random draws are
 * taken in that order, so turning a loop round gives a different game.
 */
#include "reference.hpp"

// --- spawn -------------------------------------------------------------------

static void ref_attempt_placement(Comet comets[], int count, int i) {
    // The slot starts as live and a clash with another slot clears it again. Both random values
    // are drawn even when the attempt fails, and the slot keeps its new x, so a failed comet still
    // shuts that column to the slots tried after it.
    Comet& comet = comets[i];
    comet.live = true;
    comet.x = iksy[comet_random() % comet_columns]; // x takes the first value
    comet.y = ygreki[comet_random() % comet_heights];
    for (int j = 0; j < count; ++j) {
        if (j == i) {
            continue;
        }
        if (comets[j].x == comet.x) {
            comet.live = false; // column held, even by a free slot
        }
        if (comets[j].live && comets[j].y == comet.y) {
            comet.live = false; // a live comet already at that height
        }
    }
}

void ref_spawn_comets(Comet comets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (!comets[i].live) {
            ref_attempt_placement(comets, count, i);
        }
    }
}

// --- landing -----------------------------------------------------------------

static void ref_make_block(Block& slot, const Comet& comet) {
    slot.active = true;
    slot.x = comet.x;
    slot.y = comet.y;
    slot.resting = true;
    slot.registered = false;
}

static int ref_first_free_slot(const Block block[], int count) {
    for (int m = 0; m < count; ++m) {
        if (!block[m].active) {
            return m;
        }
    }
    return -1;
}

static int ref_comet_on_bottom_row(const Comet comets[], int comet_count) {
    for (int j = 0; j < comet_count; ++j) {
        if (comets[j].live && comets[j].y == bottom_row_y) {
            return j;
        }
    }
    return -1;
}

// Lets block i stop the comets of its column. A live comet exactly one cell above it becomes a
// block in the first free slot; with no slot free the comet is freed all the same and no block
// appears. Over a block at row_y(grid_rows - 1), a comet level with the cell above or lower that
// misses the first case is freed without making a block.
static void ref_meet_block(Block block[], int count, int i, Comet comets[], int comet_count) {
    for (int k = 0; k < comet_count; ++k) {
        Comet& comet = comets[k];
        if (comet.x != block[i].x) {
            continue;
        }
        const int cell_above_y = block[i].y - cell_px;
        if (comet.live && comet.y == cell_above_y && comet.y > 0) {
            const int m = ref_first_free_slot(block, count);
            if (m >= 0) {
                ref_make_block(block[m], comet);
            }
            comet.live = false;
        } else if (comet.y >= cell_above_y && block[i].y == row_y(grid_rows - 1)) {
            comet.live = false;
        }
    }
}

void ref_land_comets(Block block[], int count, Comet comets[], int comet_count) {
    // A slot filled here goes straight on to meet the comets in the same turn. A block that
    // ref_meet_block puts in a later slot gets its turn in this call too, one put in an earlier
    // slot does not.
    for (int i = 0; i < count; ++i) {
        if (!block[i].active) {
            const int j = ref_comet_on_bottom_row(comets, comet_count);
            if (j >= 0) {
                ref_make_block(block[i], comets[j]);
                comets[j].live = false;
            }
        }
        if (block[i].active) {
            ref_meet_block(block, count, i, comets, comet_count);
        }
    }
    // Blocks at the top go only after the whole scan, so they still stop comets during this call.
    for (int i = 0; i < count; ++i) {
        if (block[i].active && block[i].y <= top_removal_y) {
            block[i].active = false;
        }
    }
}

// --- falling -----------------------------------------------------------------

void ref_drop_blocks(Block block[], int count, OpadRow opad[], const PointList liniab[],
                     const int tab[][2]) {
    // 1. Start falling.
    for (int i = 0; i < count; ++i) {
        if (!block[i].active || !block[i].resting) {
            continue;
        }
        // Row 0 has no row r - 1 to look at, so the scan begins at 1. The solid flags are read as
        // they stood on entry; what steps 3 and 4 change counts from the next call on.
        for (int r = 1; r < grid_rows; ++r) {
            if (block[i].y == opad[r].points[0][1] && !opad[r - 1].solid) {
                block[i].resting = false;
            }
        }
    }
    // 2. Fall.
    for (int i = 0; i < count; ++i) {
        if (block[i].active && !block[i].resting) {
            block[i].y += block_fall_px;
        }
    }
    // 3. Occupied rows are solid.
    for (int r = 0; r < grid_rows; ++r) {
        // This has to come before step 4: a row that holds blocks while another falls past must
        // end up not solid, and the other order would make it solid again.
        if (!liniab[r].empty()) {
            opad[r].solid = true;
        }
    }
    // 4. Falling blocks unsettle the row they are at or have last passed.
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
        // The test is for equality, so a falling block has to reach bottom_row_y in whole steps of
        // block_fall_px. Running before step 6 lets a block that lands here carry the one above it
        // in the same call.
        if (block[i].active && !block[i].resting && block[i].y == bottom_row_y) {
            block[i].resting = true;
            block[i].y = bottom_row_y;
            block[i].registered = false;
        }
    }
    // 6. Rest exactly one cell above a resting block of the same column:
    //    every resting slot against every falling slot.
    for (int i = 0; i < count; ++i) {
        // A block that comes to rest in this step can carry another in the same call only if its
        // own slot is still ahead in the outer loop.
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

StepFunctions reference_steps() {
    return StepFunctions{ref_spawn_comets, ref_land_comets, ref_drop_blocks};
}
