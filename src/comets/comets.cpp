/*
 * Keeps a fixed pool of comet slots: run_tick refills the free ones, then moves the live ones, so
 * a new comet takes its first step in the tick that places it. The hit and landing code frees a
 * slot by clearing its live flag, and the next refill offers it a new place.
 */
#include "comets/comets.hpp"

#include "base/wrapping.hpp"

#include <algorithm>
#include <allegro5/allegro.h>
#include <cstdlib>

bool slow_comets = false;
RandomSource comet_random = std::rand;

void init_comets(Comet comets[], int count) {
    for (int i = 0; i < count; ++i) {
        // An x of 0 is no column centre (the first is 20), so a slot not yet placed closes no
        // column.
        comets[i] = Comet{.id = comet_kind,
                          .x = 0,
                          .y = 0,
                          .live = false,
                          .speed = comet_fall_px,
                          .reserved = 0,
                          .boundx = comet_half_extent,
                          .boundy = comet_half_extent,
                          .landed = false};
    }
}

int live_comets(const Comet comets[], int count) {
    return static_cast<int>(
        std::count_if(comets, comets + count, [](const Comet& one) { return one.live; }));
}

// Whether another slot holds comet i's column (live or not: a free slot
// keeps its last x) or a live comet stands at its height.
static bool clashes(const Comet comets[], int count, int i) {
    for (int j = 0; j < count; ++j) {
        if (j != i &&
            (comets[j].x == comets[i].x || (comets[j].live && comets[j].y == comets[i].y))) {
            return true;
        }
    }
    return false;
}

static void attempt_placement(Comet comets[], int count, int i) {
    // The candidate is written before the test because clashes reads it from the slot; a refused
    // one stays there with live false.
    Comet& comet = comets[i];
    comet.x = iksy[comet_random() % comet_columns]; // x takes the first value
    comet.y = ygreki[comet_random() % comet_heights];
    comet.live = !clashes(comets, count, i);
}

void spawn_comets(Comet comets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (!comets[i].live) {
            attempt_placement(comets, count, i);
        }
    }
}

void move_comets(Comet comets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (comets[i].live) {
            // Nothing stops a comet that missed every row: it falls forever.
            const int fall = slow_comets ? slow_comet_fall_px : comets[i].speed;
            // Mixed speeds can step over a row centre: two slow ticks from y -20 give -18, and
            // steps of 5 then go from 577 to 582, past 580.
            comets[i].y = wrapping_add(comets[i].y, fall);
        }
    }
}

void draw_comets(const Comet comets[], int count, ALLEGRO_BITMAP* image) {
    const int half_w = al_get_bitmap_width(image) / 2;
    const int half_h = al_get_bitmap_height(image) / 2;
    for (int i = 0; i < count; ++i) {
        if (comet_shown(comets[i])) {
            al_draw_bitmap(image, static_cast<float>(comets[i].x - half_w),
                           static_cast<float>(comets[i].y - half_h), 0);
        }
    }
}
