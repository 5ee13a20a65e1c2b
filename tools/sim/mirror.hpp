#pragma once

// The mirror of one loop pass: the same pass as handle_event and run_tick,
// written out step by step in the order the game defines, through the public
// step functions. The simulator runs it beside the real pass on a copy of
// the state and requires the same result. Three steps run in a faster form in
// the game; the mirror calls them through StepFunctions, so that it can use
// the reference versions instead (reference.hpp) and show that the
// faster forms change nothing. On the way it counts what each step did.

#include "shell/game.hpp"

// The steps that the game runs in a faster form: the game's own, or the
// reference versions (reference_steps in reference.hpp).
struct StepFunctions {
    void (*spawn)(Comet[], int);
    void (*land)(Block[], int, Comet[], int);
    void (*drop)(Block[], int, OpadRow[], const PointList[], const int[][2]);
};

StepFunctions game_steps();

// What one mirrored pass did, step by step.
struct PassFigures {
    int fired;
    int placed;
    int shot;
    int lives_comets;
    int landed;
    int cleared;
    int started_falling;
    int lives_blocks;
    bool weapon_changed;
    bool slow_toggled;
};

// One loop pass in handle_event's order, its tick by mirror_tick; adds what
// it did to the figures.
void mirror_pass(GameState& game, const StepFunctions& steps, PassFigures& figures);

// One tick in run_tick's order, with the given versions of the faster steps.
// With figures, also counts what the steps did; without (nullptr), it is the
// bare list of steps, as the benchmarks time it.
void mirror_tick(GameState& game, const StepFunctions& steps, PassFigures* figures);

// Lives are counted down with wraparound: how many were lost between two
// readings.
int lives_drop(int before, int after);
