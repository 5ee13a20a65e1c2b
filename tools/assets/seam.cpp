/*
 * Judges whether an image can repeat vertically by measuring its wrap-around join with the same
 * yardstick as its inner joins. Every neighbouring pair of rows is compared first, then the last
 * row against row 0, and the seam must not exceed the largest inner value in either measure. The
 * optional stacked picture is written whether or not the check passes. Allegro and its image
 * add-on must be initialised beforehand.
 */
#include "seam.hpp"

#include <allegro5/allegro.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

int check_seam(const char* path, const char* composite_path) {
    ALLEGRO_BITMAP* bmp = al_load_bitmap(path);
    if (!bmp) {
        std::fprintf(stderr, "make_assets: cannot load %s\n", path);
        return 1;
    }
    const int w = al_get_bitmap_width(bmp), h = al_get_bitmap_height(bmp);
    // At least three rows guarantee two inner joins, so the median and maximum below never read an
    // empty list.
    if (h < 3) {
        std::fprintf(stderr, "make_assets: %s is too small to check\n", path);
        al_destroy_bitmap(bmp);
        return 1;
    }
    // Two measures per pair of rows, in 0..255 units: the mean absolute per-pixel difference
    // (stars, texture) and the change in average brightness (a gradient that fails to wrap).
    auto compare = [&](int a, int b) {
        double abs_sum = 0, step = 0;
        for (int x = 0; x < w; ++x) {
            unsigned char r1, g1, b1, r2, g2, b2;
            al_unmap_rgb(al_get_pixel(bmp, x, a), &r1, &g1, &b1);
            al_unmap_rgb(al_get_pixel(bmp, x, b), &r2, &g2, &b2);
            abs_sum += std::abs(r1 - r2) + std::abs(g1 - g2) + std::abs(b1 - b2);
            // Signed differences cancel where abs_sum adds them: changes of +10 and -10 give a
            // step of 0 but an absolute sum of 20. Only a shift of the whole row's level remains.
            step += (r2 - r1) + (g2 - g1) + (b2 - b1);
        }
        return std::pair<double, double>{abs_sum / (3.0 * w), std::abs(step) / (3.0 * w)};
    };
    std::vector<double> abs_inner, step_inner;
    for (int y = 1; y < h; ++y) {
        const auto [d, s] = compare(y - 1, y);
        abs_inner.push_back(d);
        step_inner.push_back(s);
    }
    // Sorting puts the maximum at back() and the median, the upper one for an even count, at
    // size() / 2.
    std::sort(abs_inner.begin(), abs_inner.end());
    std::sort(step_inner.begin(), step_inner.end());
    const auto [seam_abs, seam_step] = compare(h - 1, 0);
    // The seam passes if it is no worse than the roughest join between two ordinary rows.
    const bool ok = seam_abs <= abs_inner.back() && seam_step <= step_inner.back();
    std::printf("%s: %dx%d, row %d -> row 0: diff %.3f, level step %.3f; other rows: diff median "
                "%.3f max %.3f, level step median %.3f max %.3f: %s\n",
                path, w, h, h - 1, seam_abs, seam_step, abs_inner[abs_inner.size() / 2],
                abs_inner.back(), step_inner[step_inner.size() / 2], step_inner.back(),
                ok ? "ok" : "SEAM VISIBLE");

    int rc = ok ? 0 : 2;
    if (composite_path) {
        ALLEGRO_BITMAP* twice = al_create_bitmap(w, 2 * h);
        if (twice) {
            ALLEGRO_STATE st;
            // The previous target is restored before twice is saved and destroyed, so drawing does
            // not stay directed at it.
            al_store_state(&st, ALLEGRO_STATE_TARGET_BITMAP);
            al_set_target_bitmap(twice);
            al_draw_bitmap(bmp, 0, 0, 0);
            al_draw_bitmap(bmp, 0, static_cast<float>(h), 0);
            al_restore_state(&st);
        }
        if (!twice || !al_save_bitmap(composite_path, twice)) {
            std::fprintf(stderr, "make_assets: cannot save %s\n", composite_path);
            // A failed save replaces the verdict, so even a passing seam then returns 1.
            rc = 1;
        }
        if (twice) {
            al_destroy_bitmap(twice);
        }
    }
    al_destroy_bitmap(bmp);
    return rc;
}
