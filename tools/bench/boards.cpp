/*
 * Lays out fixed boards by arithmetic alone, with no random draws, so the same block count gives
 * the same board each time.
 */
#include "boards.hpp"

void pile_blocks(Block block[], int count) {
    const int cells = grid_columns * grid_rows;
    for (int i = 0; i < count; ++i) {
        // Past the last cell the count starts over: with 300 cells, block 300 is in cell 0 again,
        // 10 px above block 0.
        const int cell = i % cells;
        const bool first_layer = i < cells;
        block[i].active = true;
        block[i].resting = first_layer;
        block[i].x = column_x(cell % grid_columns);
        block[i].y = row_y(cell / grid_columns) - (first_layer ? 0 : 10);
    }
}

void frame_board(GameState& game, int blocks) {
    // This wipes the images too, so callers set them afterwards.
    game = GameState{};
    init_game(game);
    pile_blocks(game.block, blocks);
    for (int i = 0; i < 8; ++i) {
        game.comets[i].live = true;
        game.comets[i].x = column_x(2 * i + 1);
        game.comets[i].y = 10 + 70 * i;
    }
    for (int i = 0; i < 10; ++i) {
        game.bullets[i].live = true;
        game.bullets[i].x = 100 + 64 * i;
        game.bullets[i].y = 520 - 45 * i;
    }
    game.ship.x = 400;
    game.ship.y = 540;
}
