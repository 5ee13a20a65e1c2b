/*
 * Seeds the random source, then starts, plays and releases one game.
 */
#include "shell/game.hpp"
#include "shell/standard_streams.hpp"

#include <cstdlib>
#include <ctime>

int main() {
    // Comes before start_game, whose libraries could otherwise take a closed standard descriptor.
    prepare_standard_streams();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    GameState game;
    if (const int status = start_game(game); status != 0) {
        return status;
    }
    run_game(game);
    stop_game(game);
    return 0;
}
