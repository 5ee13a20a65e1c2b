#pragma once

#include "base/board.hpp"

#include <array>

struct ALLEGRO_BITMAP;

// One slot of the comet pool. Placed in a free column above the window, it
// falls until a bullet or the ship frees it or it turns into a block. A free
// slot keeps its last x and y, and its x still closes that column to new
// comets until the slot is placed again.
struct Comet {
    int id;       // kind number: 2
    int x;        // centre, window pixels: always a column centre once placed
    int y;        // centre, window pixels; grows as it falls
    bool live;    // the slot holds a comet in flight
    int speed;    // fall, pixels per tick at normal speed
    int reserved; // unused
    int boundx;   // half-extents for the hit tests, pixels
    int boundy;
    bool landed; // unused
};

constexpr int comet_count = 40;
constexpr int comet_kind = 2;         // the id of every comet record
constexpr int comet_fall_px = 5;      // per tick
constexpr int slow_comet_fall_px = 1; // per tick while slow comets are on
constexpr int comet_half_extent = 18; // px, against bullets and the ship
constexpr int comet_columns = grid_columns;
constexpr int comet_heights = grid_rows;

// Candidate centres for a new comet: the 20 column centres (x 20, 60, ...,
// 780), and the 15 row centres lifted one window height, top row first (y -580,
// -540, ..., -20). Every start lies above the window, and a comet falling in
// steps of 5 (or of 1) passes exactly through each row centre.
inline constexpr std::array<int, comet_columns> iksy = [] {
    std::array<int, comet_columns> x{};
    for (int c = 0; c < comet_columns; ++c) {
        x[c] = column_x(c);
    }
    return x;
}();
inline constexpr std::array<int, comet_heights> ygreki = [] {
    std::array<int, comet_heights> y{};
    for (int k = 0; k < comet_heights; ++k) {
        y[k] = row_y(grid_rows - 1 - k) - window_h;
    }
    return y;
}();

// Toggled by mouse button 3.
extern bool slow_comets;

// Where spawn_comets takes its random values; the C library's rand in play.
// Tests point it at a scripted sequence.
using RandomSource = int (*)();
extern RandomSource comet_random;

void init_comets(Comet comets[], int count);

// How many of the slots hold a comet in flight.
int live_comets(const Comet comets[], int count);

// Gives every free slot one placement attempt: a random column and height,
// refused when another slot (live or not) holds that column, or a live comet
// that height.
void spawn_comets(Comet comets[], int count);

void move_comets(Comet comets[], int count);

// Whether a frame shows the comet: live and below the top edge (y > 0).
constexpr bool comet_shown(const Comet& comet) {
    return comet.live && comet.y > 0;
}

// Draws the comets a frame shows, centred by the image's size.
void draw_comets(const Comet comets[], int count, ALLEGRO_BITMAP* image);
