#pragma once

#include "comets/comets.hpp"

#include <cstdio>

struct Bullet;
struct Ship;

// The running trace: the ship's position "x:y" once per tick and "col" on
// every comet hit, each line flushed. Standard output in play.
extern std::FILE* trace_file;

// True when (px, py) lies strictly inside the comet's box. The point is taken
// in 64 bits so that a side position 15 px beside a bullet at the very edge
// of the int range is still exact.
constexpr bool inside_comet(const Comet& comet, long long px, long long py) {
    const long long dx = px - comet.x;
    const long long dy = py - comet.y;
    return dx > -comet.boundx && dx < comet.boundx && dy > -comet.boundy && dy < comet.boundy;
}

// Frees every overlapping bullet and comet; the lowest-index bullet wins a
// comet, and one bullet may free several. In mode 3 a bullet also hits 15 px
// to either side.
void collide_bullets_comets(Bullet bullets[], int bullet_count, Comet comets[], int comet_count);

// Writes the position line, then lets the first comet overlapping the ship
// hit it (a life, "col", and the post-hit period). Nothing hits during the period.
void collide_comets_ship(Comet comets[], int count, Ship& ship);
