// The game's loop in a browser page, driven by the browser's animation
// frames. A page's code may not block, so no pass waits: each frame runs the
// passes whose events are waiting (Allegro's timer, which has no thread here,
// queues the ticks that are due whenever the library polls its sources, as
// it does in every pass), up to the first that draws a frame, and then
// returns to the browser, which shows that frame.
#include "shell/game.hpp"

#include <emscripten/emscripten.h>

namespace {

void on_animation_frame(void* data) {
    auto& game = *static_cast<GameState*>(data);
    while (!game.done && run_pass(game, EventWait::none) == PassOutcome::handled) {
    }
    if (game.done) {
        // The end main would have made after the loop (its stack was left
        // when the loop began): the game released, and status 0.
        emscripten_cancel_main_loop();
        stop_game(game);
        emscripten_force_exit(0);
    }
}

} // namespace

// Leaves main for the browser at once, its stack (and the game on it) kept.
void run_game(GameState& game) {
    emscripten_set_main_loop_arg(on_animation_frame, &game, 0, true);
}
