#include "ship/bullets.hpp"

#include "ship/ship.hpp"

#include <algorithm>
#include <allegro5/allegro_primitives.h>
#include <climits>

bool weapons[weapon_mode_count] = {true, false, false, false};

void init_bullets(Bullet bullets[], int count) {
    for (int i = 0; i < count; ++i) {
        bullets[i].id = bullet_kind;
        bullets[i].speed = bullet_speed_px;
        bullets[i].live = false;
    }
}

int live_bullets(const Bullet bullets[], int count) {
    return static_cast<int>(
        std::count_if(bullets, bullets + count, [](const Bullet& one) { return one.live; }));
}

void cycle_weapon(int& weapon) {
    weapon = weapon + 1 == weapon_mode_count ? 0 : weapon + 1;
    if (weapon > 0) {
        weapons[weapon] = true;
        weapons[weapon - 1] = false;
    } else {
        weapons[0] = true;
        weapons[1] = weapons[2] = weapons[3] = false;
    }
}

// y moved up by the given pixels. Pointer positions are small, but a y near
// the bottom of the int range must not overflow: there the result stops at
// INT_MIN, which is still far above the window.
static int raised(int y, int pixels) {
    return static_cast<int>(std::max<long long>(static_cast<long long>(y) - pixels, INT_MIN));
}

void fire_bullet(Bullet bullets[], int count, const Ship& ship) {
    for (int i = 0; i < count; ++i) {
        if (!bullets[i].live) {
            bullets[i].x = ship.x;
            bullets[i].y = raised(ship.y, bullet_muzzle_offset);
            bullets[i].live = true;
            return;
        }
    }
}

// A bullet that has risen above the top edge (y < 0, not y == 0) is freed.
static void rise(Bullet& bullet, int pixels) {
    bullet.y = raised(bullet.y, pixels);
    if (bullet.y < 0) {
        bullet.live = false;
    }
}

void move_bullets(Bullet bullets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (bullets[i].live) {
            rise(bullets[i], bullets[i].speed);
        }
    }
}

void move_bullets_fast(Bullet bullets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (bullets[i].live) {
            rise(bullets[i], bullets[i].speed + bullet_fast_bonus);
        }
    }
}

// The rise grows with the slot, not with the bullet's age: slot i rises
// speed + 5 * (i + 1) pixels per tick.
void move_bullets_spread(Bullet bullets[], int count) {
    int step = 0;
    for (int i = 0; i < count; ++i) {
        step += bullet_fast_bonus;
        if (bullets[i].live) {
            rise(bullets[i], bullets[i].speed + step);
        }
    }
}

void move_bullets_for_weapon(Bullet bullets[], int count) {
    if (weapons[0]) {
        move_bullets(bullets, count);
    }
    if (weapons[1] || weapons[3]) {
        move_bullets_fast(bullets, count);
    }
    if (weapons[2]) {
        move_bullets_spread(bullets, count);
    }
}

void draw_bullets(const Bullet bullets[], int count) {
    for (int i = 0; i < count; ++i) {
        if (!bullets[i].live) {
            continue;
        }
        const float y = static_cast<float>(bullets[i].y);
        if (weapons[3]) {
            al_draw_filled_circle(static_cast<float>(bullets[i].x + bullet_side_offset), y,
                                  bullet_radius, al_map_rgb(255, 255, 255));
            al_draw_filled_circle(static_cast<float>(bullets[i].x - bullet_side_offset), y,
                                  bullet_radius, al_map_rgb(255, 255, 255));
        } else {
            al_draw_filled_circle(static_cast<float>(bullets[i].x), y, bullet_radius,
                                  al_map_rgb(255, 255, 255));
        }
    }
}
