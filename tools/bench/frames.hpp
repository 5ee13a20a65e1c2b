#pragma once

// The frame in a real window, where a player's CPU goes. Both need a display
// (Xvfb is enough: xvfb-run -a cometfall-bench --frames) and the game's images.
//
//   cometfall-bench --frames [ROUNDS]
//       CPU time per frame of the game's own frame (render_frame) for boards
//       of 0, 150, 300 and 600 blocks with a few comets and bullets, against
//       two references drawn on the same display in the same rounds: a bare
//       loop that draws only the scrolling sky and flips, and the same plus
//       one batch of as many comet images as the game draws sprites.
//
//   cometfall-bench --play [SECONDS]
//       CPU seconds per second of play of whole processes, each in its own
//       child: the game's real loop (start_game, run_game) on a crowded board,
//       the bare loop, and the batched loop with as many sprites.
//
// Frames are timed in the CPU time of the whole process, which counts the
// software renderer's threads. Rounds take the variants in turn, and the
// figures are medians; the ratios are the medians of each round's ratios,
// since the machine may be shared.

// The mode's exit status: 0 when every target is met, 3 when one is missed,
// 1 when the benchmark cannot run.
int frames_main(int argc, char** argv);
int play_main(int argc, char** argv);

// A child of play_main (--play-child MODE ...), not for direct use.
int play_child_main(int argc, char** argv);
