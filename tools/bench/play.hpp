#pragma once

// cometfall-bench --play [SECONDS]: whole processes in a real window, where a
// player's CPU goes. Needs a display (Xvfb is enough: xvfb-run -a
// cometfall-bench --play) and the game's images.
//
// CPU seconds per second of play, each loop in a child process of its own
// (child.hpp): the game's real loop (start_game, run_game) on a crowded
// board, the bare loop, and the batched loop with as many sprites as the
// game's frames show (window.hpp). Rounds take the loops in turn, and the
// figures are medians; the ratios are the medians of each round's ratios,
// since the machine may be shared.
//
// Returns 0 when the target is met, 3 when it is missed, 1 when the benchmark
// cannot run.
int play_main(int argc, char** argv);

// A child of play_main (--play-child NAME SPRITES), not for direct use.
int play_child_main(int argc, char** argv);
