// The game's loop in a window of its own (X11, Windows): each pass waits for
// its event.
#include "shell/game.hpp"

void run_game(GameState& game) {
    while (!game.done) {
        run_pass(game, EventWait::until_one);
    }
}
