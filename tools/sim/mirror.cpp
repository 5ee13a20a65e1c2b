/*
 * Replays one loop pass on a GameState: the event first, then held fire, then on a timer event the
 * tick, and last the hit period. The tick calls three of its steps through StepFunctions, so
 * either version runs in the same place. Besides the GameState, a pass changes hit_period_count
 * and slow_comets, which live outside it, so a pass compared with another must start from the same
 * values of these too.
 */
#include "mirror.hpp"

#include "base/wrapping.hpp"
#include "comets/collisions.hpp"

StepFunctions game_steps() {
    return StepFunctions{spawn_comets, land_comets, drop_blocks};
}

// Going from 3 lives to 1 gives 2; a gain would come out negative.
int lives_drop(int before, int after) {
    return wrapping_add(before, -after);
}

// Counts shots as the growth in live bullets over the whole pool, whatever part of it count
// covers.
static void fire(GameState& g, int count, PassFigures& f) {
    const int before = live_bullets(g.bullets, bullet_count);
    fire_bullet(g.bullets, count, g.ship);
    f.fired += live_bullets(g.bullets, bullet_count) - before;
}

void mirror_pass(GameState& g, const StepFunctions& steps, PassFigures& f) {
    const ALLEGRO_EVENT& ev = g.ev;
    hit_period_count = wrapping_add(hit_period_count, 1);
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        g.redraw = true;
        g.bg_y = next_bg_y(g.bg_y);
    }
    if (ev.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN) {
        if (ev.mouse.button == 1 && weapons[0]) {
            fire(g, mode0_bullet_count, f);
        } else if (ev.mouse.button == 2) {
            cycle_weapon(g.weapon);
            f.weapon_changed = true;
        } else if (ev.mouse.button == 3) {
            slow_comets = !slow_comets;
            f.slow_toggled = true;
        }
    } else if (ev.type == ALLEGRO_EVENT_MOUSE_AXES) {
        g.ship.x = ev.mouse.x;
        g.ship.y = ev.mouse.y;
    }
    // Tested after the event, so a shot here uses the ship position and weapon flags this event
    // left. It reads the polled buttons, not the event, so holding button 1 fires on every pass.
    if ((g.state.buttons & 1) && (weapons[1] || weapons[2] || weapons[3])) {
        fire(g, bullet_count, f);
    }
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        g.redraw = true;
        mirror_tick(g, steps, &f);
    } else if (ev.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
        g.done = true;
    }
    update_hit_period();
}

// Each step on its own lines; where figures are wanted, what is needed to
// count a step is read just before it and the count taken just after it.
void mirror_tick(GameState& g, const StepFunctions& steps, PassFigures* f) {
    move_bullets_for_weapon(g.bullets, bullet_count);

    int live = f ? live_comets(g.comets, comet_count) : 0;
    steps.spawn(g.comets, comet_count);
    if (f) {
        f->placed = live_comets(g.comets, comet_count) - live;
    }

    move_comets(g.comets, comet_count);

    live = f ? live_comets(g.comets, comet_count) : 0;
    collide_bullets_comets(g.bullets, bullet_count, g.comets, comet_count);
    if (f) {
        f->shot = live - live_comets(g.comets, comet_count);
    }

    int lives = g.ship.lives;
    collide_comets_ship(g.comets, comet_count, g.ship);
    if (f) {
        f->lives_comets = lives_drop(lives, g.ship.lives);
    }

    // Filled and read only with figures; without them it stays uninitialised.
    bool was_active[block_count];
    for (int i = 0; f && i < block_count; ++i) {
        was_active[i] = g.block[i].active;
    }
    steps.land(g.block, block_count, g.comets, comet_count);
    for (int i = 0; f && i < block_count; ++i) {
        f->landed += (!was_active[i] && g.block[i].active) ? 1 : 0;
    }

    register_blocks(g.block, block_count, g.tab, g.liniab, g.liniaf);

    // Full rows must be counted before clear_full_rows empties them.
    for (int r = 0; f && r < grid_rows; ++r) {
        f->cleared += (g.liniab[r] == g.linie[r]) ? 1 : 0;
    }
    clear_full_rows(g.block, block_count, g.linie, g.liniab, g.liniaf, g.opad);

    bool was_resting[block_count];
    for (int i = 0; f && i < block_count; ++i) {
        was_resting[i] = g.block[i].active && g.block[i].resting;
    }
    steps.drop(g.block, block_count, g.opad, g.liniab, g.tab);
    for (int i = 0; f && i < block_count; ++i) {
        f->started_falling += (was_resting[i] && !g.block[i].resting) ? 1 : 0;
    }

    // Read again so that lives lost to comets are not counted twice.
    lives = g.ship.lives;
    collide_blocks_ship(g.block, block_count, g.liniab, g.liniaf, g.tab, g.ship);
    if (f) {
        f->lives_blocks = lives_drop(lives, g.ship.lives);
    }
}
