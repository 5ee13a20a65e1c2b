#pragma once

#include "base/board.hpp"

#include <algorithm>
#include <array>

struct ALLEGRO_BITMAP;
struct Comet;
struct Ship;

constexpr int block_count = 600;      // twice the cells: a cell may hold two blocks
constexpr int block_fall_px = 5;      // per tick
constexpr int top_removal_y = 5;      // blocks at or above this y vanish
constexpr int block_half_extent = 18; // px, against the ship

// A cell centre {x, y}; ordered x first, then y.
using Point = std::array<int, 2>;

// A list of cell centres with room for one full row. It never allocates;
// pushing onto a full list drops the point (no row ever has more than 20 cells).
struct PointList {
    Point points[grid_columns];
    int count;

    int size() const { return count; }
    bool empty() const { return count == 0; }
    Point& operator[](int i) { return points[i]; }
    const Point& operator[](int i) const { return points[i]; }
    Point* begin() { return points; }
    Point* end() { return points + count; }
    const Point* begin() const { return points; }
    const Point* end() const { return points + count; }

    void push_back(const Point& p) {
        if (count < grid_columns) {
            points[count++] = p;
        }
    }
    void clear() { count = 0; }
    // Removes the point at i; the points after it move up one place.
    void erase(int i) {
        std::copy(points + i + 1, points + count, points + i);
        --count;
    }
    void sort() { std::sort(begin(), end()); }
    // Index of the first point whose x is x, or -1.
    int find_x(int x) const {
        for (int i = 0; i < count; ++i) {
            if (points[i][0] == x) {
                return i;
            }
        }
        return -1;
    }

    friend bool operator==(const PointList& a, const PointList& b) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end());
    }
};

// A row's fixed copy of its cells, and whether it holds up the row above.
struct OpadRow {
    PointList points;
    bool solid; // false: the resting blocks of the row above start to fall
};

// One slot of the block pool. A block is a landed comet. The row lists record
// cells, not blocks: a block can fall out of a cell that stays listed as
// occupied, lie in a cell another block registered, or rest between rows.
struct Block {
    int x;           // centre, window pixels
    int y;           // centre, window pixels
    bool active;     // the slot holds a block
    bool resting;    // false while it falls
    bool registered; // its cell was entered in its row's occupied list by this block
    int boundx;      // half-extents against the ship, pixels
    int boundy;
};

// Fills the block pool and the row tables once, at start-up.
//   linie[r]  all 20 cells of row r, ascending x
//   opad[r]   a copy of them and the row's solid flag (true)
//   tab[r]    {r, centre y of row r}, for rows 1 to 14: row 0's pair is
//             part of GameState's starting value
//   liniaf[r] the cells listed as free: all of them
void build_grid(Block block[], int count, PointList linie[], OpadRow opad[], int tab[][2],
                PointList liniaf[]);

// How many of the slots hold a block.
int active_blocks(const Block block[], int count);

// Comets at the bottom row, or exactly one cell above a block, become blocks;
// a comet reaching a block in the top row is destroyed. Then every block at
// y <= 5 vanishes.
void land_comets(Block block[], int count, Comet comets[], int comet_count);

// Enters each unregistered block lying on a row centre in a free-listed cell
// into its row's occupied list (liniab, kept sorted).
void register_blocks(Block block[], int count, const int tab[][2], PointList liniab[],
                     PointList liniaf[]);

// Clears every row whose 20 cells are all listed as occupied: frees the blocks
// lying on it, resets its lists and drops its solid flag.
void clear_full_rows(Block block[], int count, const PointList linie[], PointList liniab[],
                     PointList liniaf[], OpadRow opad[]);

// Starts, moves and settles falling blocks, and keeps the solid flags.
void drop_blocks(Block block[], int count, OpadRow opad[], const PointList liniab[],
                 const int tab[][2]);

// Every block touching the ship costs a life and vanishes, its cell listed as
// free again. Nothing is tested during the post-hit period.
void collide_blocks_ship(Block block[], int count, PointList liniab[], PointList liniaf[],
                         const int tab[][2], Ship& ship);

// Whether a frame shows the block: active and at least half a cell below the
// top edge. A block less than half a cell below it is not drawn at all.
constexpr bool block_shown(const Block& block) {
    return block.active && block.y - half_cell_px >= 0;
}

// Draws the blocks a frame shows, the image's top-left corner half a cell
// above and left of each centre.
void draw_blocks(const Block block[], int count, ALLEGRO_BITMAP* image);

// The row whose centre y (second element of its tab entry) equals y, or -1
// for a y between rows.
constexpr int row_at(const int tab[][2], int y) {
    for (int r = 0; r < grid_rows; ++r) {
        if (tab[r][1] == y) {
            return r;
        }
    }
    return -1;
}
