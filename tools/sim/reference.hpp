#pragma once

// The reference versions of the tick steps that the game runs in a faster form:
// the same rules written as the straightforward nested scans. The simulator
// can mirror every pass with these and compare the whole state with the
// game's after every pass, which shows that the faster forms change nothing.

#include "mirror.hpp"
#include "shell/game.hpp"

// Every free comet slot gets one placement attempt, checked against all
// other slots (count x count comparisons).
void ref_spawn_comets(Comet comets[], int count);

// Every block slot looks through every comet.
void ref_land_comets(Block block[], int count, Comet comets[], int comet_count);

// Step 6 compares every resting slot with every falling slot.
void ref_drop_blocks(Block block[], int count, OpadRow opad[], const PointList liniab[],
                     const int tab[][2]);

// The three as the mirror's StepFunctions.
StepFunctions reference_steps();
