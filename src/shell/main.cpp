#include "shell/game.hpp"

#include <cstdlib>
#include <ctime>

int main() {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    GameState game;
    if (const int status = start_game(game); status != 0) {
        return status;
    }
    run_game(game);
    stop_game(game);
    return 0;
}
