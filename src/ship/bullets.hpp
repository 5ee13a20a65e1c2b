#pragma once

struct Ship;

// One slot of the bullet pool. Free until fired; freed when it leaves the top
// of the window or hits a comet.
struct Bullet {
    int id;    // kind number: 1
    int x;     // centre, window pixels; fixed in flight
    int x0;    // unused
    int y;     // centre, window pixels; falls as the bullet rises
    bool live; // the slot holds a bullet in flight
    int speed; // base rise, pixels per tick
};

constexpr int bullet_count = 50;
constexpr int bullet_kind = 1;        // the id of every bullet record
constexpr int bullet_speed_px = 10;   // base rise, per tick
constexpr int mode0_bullet_count = 5; // a mode-0 shot may only take slots 0 to 4
constexpr int weapon_mode_count = 4;
constexpr int bullet_muzzle_offset = 17; // px above the ship's centre
constexpr int bullet_fast_bonus = 5;     // px per tick, modes 1 to 3
constexpr int bullet_side_offset = 15;   // px: mode 3 shows and hits beside x
constexpr float bullet_radius = 2.0f;

// Exactly one flag is true: the one of the current weapon mode.
//   0: one shot per press of button 1, slots 0-4, rises 10 px per tick
//   1: fires while button 1 is held, rises 15 px per tick
//   2: fires while held, rises 10 + 5 * (slot + 1) px per tick
//   3: fires while held, rises 15 px per tick, drawn and hits as two discs
extern bool weapons[weapon_mode_count];

void init_bullets(Bullet bullets[], int count);

// How many of the slots hold a bullet in flight.
int live_bullets(const Bullet bullets[], int count);

// Next weapon mode, 0 -> 1 -> 2 -> 3 -> 0; keeps `weapons` in step.
void cycle_weapon(int& weapon);

// Takes the lowest free slot of the first `count`; a shot with none is dropped.
void fire_bullet(Bullet bullets[], int count, const Ship& ship);

void move_bullets(Bullet bullets[], int count);
void move_bullets_fast(Bullet bullets[], int count);
void move_bullets_spread(Bullet bullets[], int count);

// The motion of the current weapon mode, for every live bullet whichever mode
// fired it: move_bullets in mode 0, move_bullets_fast in modes 1 and 3,
// move_bullets_spread in mode 2.
void move_bullets_for_weapon(Bullet bullets[], int count);

void draw_bullets(const Bullet bullets[], int count);
