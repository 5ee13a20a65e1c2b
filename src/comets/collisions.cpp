/*
 * Settles comet hits by clearing live flags; no slot moves. run_tick moves the comets, then runs
 * the bullet pass before the ship pass, so a comet shot down in a tick cannot hit the ship in it.
 * Both passes skip free slots.
 */
#include "comets/collisions.hpp"

#include "base/wrapping.hpp"
#include "ship/bullets.hpp"
#include "ship/ship.hpp"

std::FILE* trace_file = stdout;

static bool bullet_hits(const Bullet& bullet, const Comet& comet) {
    if (inside_comet(comet, bullet.x, bullet.y)) {
        return true;
    }
    const long long x = bullet.x;
    // The test is strict, so a half-extent of 18 reaches 17 px; side points 15 px out therefore
    // hit comets centred up to 32 px away.
    return weapons[3] && (inside_comet(comet, x + bullet_side_offset, bullet.y) ||
                          inside_comet(comet, x - bullet_side_offset, bullet.y));
}

void collide_bullets_comets(Bullet bullets[], int bullet_count, Comet comets[], int comet_count) {
    for (int b = 0; b < bullet_count; ++b) {
        if (!bullets[b].live) {
            continue;
        }
        // The scan goes on after a hit: one bullet can free several comets.
        for (int c = 0; c < comet_count; ++c) {
            if (comets[c].live && bullet_hits(bullets[b], comets[c])) {
                bullets[b].live = false;
                comets[c].live = false;
            }
        }
    }
}

void collide_comets_ship(Comet comets[], int count, Ship& ship) {
    std::fprintf(trace_file, "%d:%d\n", ship.x, ship.y);
    std::fflush(trace_file);
    for (int i = 0; i < count; ++i) {
        // Once a comet has hit, ship_hit stays true for the rest of the pass.
        if (ship_hit || !comets[i].live) {
            continue;
        }
        if (touches_ship(ship, ship_half_height_vs_comets, comets[i].x, comets[i].y,
                         comets[i].boundx, comets[i].boundy)) {
            std::fputs("col\n", trace_file);
            std::fflush(trace_file);
            ship.lives = wrapping_add(ship.lives, -1);
            comets[i].live = false;
            // collide_blocks_ship returns at once on this flag, so after a comet hit no block
            // costs a life later in the same tick.
            ship_hit = true;
            hit_period_count = 0;
        }
    }
}
