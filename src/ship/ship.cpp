#include "ship/ship.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_primitives.h>

bool ship_hit = false;
int hit_period_count = 0;

void init_ship(Ship& ship) {
    ship.id = ship_kind;
    ship.x = ship_start_x;
    ship.y = ship_start_y;
    ship.lives = ship_start_lives;
    ship.speed = ship_speed;
    ship.boundx = ship_half_width;
    ship.boundy = ship_boundy;
    ship.score = 0;
    ship.visible = true;
}

void update_hit_period() {
    // Equality, not "at least": the count restarts at 0 with the hit and
    // rises by one per pass, so it meets 120 exactly.
    if (ship_hit && hit_period_count == hit_period_events) {
        ship_hit = false;
        hit_period_count = 0;
    }
}

void draw_ship(const Ship& ship, ALLEGRO_BITMAP* image) {
    const float w = static_cast<float>(al_get_bitmap_width(image));
    const float h = static_cast<float>(al_get_bitmap_height(image));
    // An odd-sized image lands on a half pixel; that is kept, not snapped.
    al_draw_bitmap(image, static_cast<float>(ship.x) - w / 2.0f,
                   static_cast<float>(ship.y) - h / 2.0f, 0);
}

void draw_markers(const Ship& ship) {
    al_draw_filled_circle(static_cast<float>(ship.x),
                          static_cast<float>(ship.y + ship_half_height_vs_comets), marker_radius,
                          al_map_rgb(255, 0, 0));
    al_draw_filled_circle(static_cast<float>(ship.x),
                          static_cast<float>(ship.y - ship_half_height_vs_comets), marker_radius,
                          al_map_rgb(255, 0, 0));
}
