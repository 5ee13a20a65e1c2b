// The frame benchmarks on memory (units.hpp): draw_frame and the clear on a
// memory bitmap, with test images, on the typical and the worst boards.

#include "played_boards.hpp"
#include "units.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>

namespace {

// Set last in drawing_ready, so a non-null target also means that the images exist.
ALLEGRO_BITMAP* target = nullptr;
ALLEGRO_BITMAP* background = nullptr;
ALLEGRO_BITMAP* comet_image = nullptr;
ALLEGRO_BITMAP* ship_image = nullptr;

// Draws a colour gradient, opaque inside the shape and transparent outside it. The new bitmap is
// left as the drawing target, so the caller has to set its own target afterwards.
ALLEGRO_BITMAP* make_image(int w, int h, bool round) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(w, h);
    al_set_target_bitmap(bitmap);
    al_clear_to_color(al_map_rgba(0, 0, 0, 0));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int dx = 2 * x - w;
            const int dy = 2 * y - h;
            // Doubled coordinates keep the circle test in whole numbers. At 40 x 40, pixel (0, 20)
            // gives 1600 <= 1600 and is inside; the corner (0, 0) gives 3200 and is outside. The
            // radius comes from the width, so a round image should be square.
            const bool inside = !round || dx * dx + dy * dy <= w * w;
            if (inside) {
                al_put_pixel(x, y,
                             al_map_rgba(static_cast<unsigned char>(x * 255 / w),
                                         static_cast<unsigned char>(y * 255 / h), 160, 255));
            }
        }
    }
    return bitmap;
}

// Sets the library up on first use and returns at once later. After a failed start target is still
// null, so the next benchmark tries again.
bool drawing_ready() {
    if (target != nullptr) {
        return true;
    }
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_primitives_addon()) {
        return false;
    }
    // Has to come before the bitmaps are created, as the flag applies to new ones; memory bitmaps
    // need no display.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    background = make_image(window_w, window_h, false);
    comet_image = make_image(40, 40, true);
    ship_image = make_image(45, 31, false);
    target = al_create_bitmap(window_w, window_h);
    // Comes after the images, since each make_image call moved the target to its own bitmap.
    al_set_target_bitmap(target);
    al_clear_to_color(al_map_rgb(0, 0, 0));
    return true;
}

// Steps through the snapshots in a circle, one for each call of the first lambda; with count 1 it
// stays on the same board. count must be at least 1, as it is the divisor of the remainder.
void draw(benchmark::State& state, const SimSnapshot* snapshots, int count, const char* name) {
    if (!drawing_ready()) {
        state.SkipWithError("no drawing library");
        return;
    }
    int next = 0;
    time_units(
        state, name, 1,
        [&] {
            restore_snapshot(snapshots[next], work);
            next = (next + 1) % count;
            // Set after the restore, so the frame draws these test images whatever the snapshot
            // left in the fields.
            work.background = background;
            work.comet_image = comet_image;
            work.ship_image = ship_image;
        },
        [] {
            // The frame without the flip: its layers, then the clear that
            // prepares the next one.
            draw_frame(work);
            al_clear_to_color(al_map_rgb(0, 0, 0));
        });
}

void DrawTypical(benchmark::State& state) {
    draw(state, typical_boards(), typical_count, "DrawTypical");
}

void DrawWorst(benchmark::State& state) {
    draw(state, &worst_board(), 1, "DrawWorst");
}

} // namespace

// With manual time, Google Benchmark reports the durations the benchmark hands it instead of
// timing the whole loop body itself.
BENCHMARK(DrawTypical)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawWorst)->UseManualTime()->Unit(benchmark::kMicrosecond);
