#pragma once

#include "shell/game.hpp"

#include <allegro5/allegro.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

// Puts the process-wide game values back to their start values.
void reset_globals();

// A scripted random source for spawn_comets: returns the given values in turn.
void script_random(std::vector<int> values);

// A fresh GameState with the start-up values (ship, pools, grid), no window.
// Tests derive from it; the process-wide values are reset around each test.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    GameState game;
};

// Collects the trace in memory for the duration of a scope.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;
    // Everything written so far.
    std::string text();

private:
    std::FILE* file_;
    std::FILE* previous_;
};

// The library without a window: drawing goes to memory bitmaps.
class DrawingTest : public GameTest {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;
    // Pixel colour of the target as 8-bit {r, g, b, a}.
    std::array<unsigned char, 4> pixel(int x, int y) const;
    ALLEGRO_BITMAP* target = nullptr; // 800 x 600, cleared to black
    // A solid-colour memory bitmap, released at TearDown.
    ALLEGRO_BITMAP* solid_bitmap(int w, int h, ALLEGRO_COLOR colour);

private:
    std::vector<ALLEGRO_BITMAP*> made_;
};
