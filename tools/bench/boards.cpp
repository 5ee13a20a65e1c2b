#include "boards.hpp"

void pile_blocks(Block block[], int count) {
    const int cells = grid_columns * grid_rows;
    for (int i = 0; i < count; ++i) {
        const int cell = i % cells;
        const bool first_layer = i < cells;
        block[i].active = true;
        block[i].resting = first_layer;
        block[i].x = column_x(cell % grid_columns);
        block[i].y = row_y(cell / grid_columns) - (first_layer ? 0 : 10);
    }
}
