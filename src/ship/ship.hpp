#pragma once

struct ALLEGRO_BITMAP;

// The player's ship. One record for the whole run, placed by the pointer.
struct Ship {
    int id;     // kind number: 0
    int x;      // centre, window pixels
    int y;      // centre, window pixels
    int lives;  // counts down on every hit, without a floor; nothing reads it
    int speed;  // unused: the pointer moves the ship
    int boundx; // half-width of the hit box, pixels
    int boundy; // unused: the hit tests use their own half-heights
    int score;  // never changes
    bool visible;
};

constexpr int ship_kind = 0; // the ship's id
constexpr int ship_start_x = 20;
constexpr int ship_start_y = 300;
constexpr int ship_start_lives = 3;
constexpr int ship_speed = 7;                  // unused
constexpr int ship_half_width = 45;            // px, boundx: the hit box against comets and blocks
constexpr int ship_boundy = 30;                // unused
constexpr int ship_half_height_vs_comets = 15; // px; also where the markers sit
constexpr int ship_half_height_vs_blocks = 30; // px
constexpr int hit_period_events = 120; // loop passes the ship is protected after a comet hit
constexpr float marker_radius = 3.0f;

// The post-hit period: started by a comet hit, counted in events by the loop.
extern bool ship_hit;
extern int hit_period_count;

void init_ship(Ship& ship);

// Ends the post-hit period at the end of the 120th loop pass after the hit.
void update_hit_period();

// True when a box centred on (x, y) with the given half-extents overlaps the
// ship's hit box (half-width boundx, half-height ship_half_h); edges that
// merely touch do not count. Works in 64 bits, so a comet that has fallen far
// past the window cannot overflow the sums.
constexpr bool touches_ship(const Ship& ship, int ship_half_h, int x, int y, int half_w,
                            int half_h) {
    const long long dx = static_cast<long long>(x) - ship.x;
    const long long dy = static_cast<long long>(y) - ship.y;
    return dx - half_w < ship.boundx && dx + half_w > -ship.boundx && dy - half_h < ship_half_h &&
           dy + half_h > -ship_half_h;
}

void draw_ship(const Ship& ship, ALLEGRO_BITMAP* image);
void draw_markers(const Ship& ship);
