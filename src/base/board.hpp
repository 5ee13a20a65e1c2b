#pragma once

// The board every subsystem plays on: an 800 x 600 window divided into a grid
// of 20 columns x 15 rows of 40-pixel cells. Column c has its centre at
// x 20 + 40c; row r has its centre at y 580 - 40r, row 0 at the bottom.
// A cell is named by its centre point. Coordinates are window pixels, x to
// the right and y downwards.

constexpr int window_w = 800; // px
constexpr int window_h = 600; // px
constexpr int cell_px = 40;
constexpr int half_cell_px = cell_px / 2;
constexpr int grid_columns = 20;
constexpr int grid_rows = 15;
static_assert(grid_columns * cell_px == window_w && grid_rows * cell_px == window_h,
              "the cells fill the window exactly");
constexpr int bottom_row_y = window_h - half_cell_px;

// Centre x of column c.
constexpr int column_x(int c) {
    return half_cell_px + cell_px * c;
}

// Centre y of row r.
constexpr int row_y(int r) {
    return bottom_row_y - cell_px * r;
}

// The column whose centre x is x, or -1 for an x off the column centres.
constexpr int column_at(int x) {
    if (x < column_x(0) || x > column_x(grid_columns - 1) || (x - column_x(0)) % cell_px != 0) {
        return -1;
    }
    return (x - column_x(0)) / cell_px;
}
