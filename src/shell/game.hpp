#pragma once

#include "base/board.hpp"
#include "comets/comets.hpp"
#include "grid/grid.hpp"
#include "ship/bullets.hpp"
#include "ship/ship.hpp"

#include <allegro5/allegro.h>

constexpr double tick_seconds = 1.0 / 60.0;
constexpr int bg_scroll_px = 2; // per tick

// The sky's offset one tick later: bg_scroll_px further down, back to 0 once
// it reaches the window's height.
int next_bg_y(int bg_y);

// The images the game loads, by name, from the folder it runs in.
constexpr const char* background_file = "bg2.png";
constexpr const char* comet_file = "comet2.png";
constexpr const char* ship_file = "ship3.png";

// Everything main owns, for the whole run. Built with the values written here
// (zero, but for redraw and row 0 of tab), then filled by the init operations
// at start-up; the library handles are released at shutdown.
//
// The row tables (tab, linie, liniab, opad, liniaf) are indexed by row r, 0
// at the bottom and 14 at the top.
struct GameState {
    bool done = false;                           // the loop ends at the head of the next pass
    bool redraw = true;                          // a frame is due
    int weapon = 0;                              // current weapon mode, 0 to 3
    int tab[grid_rows][2] = {{0, bottom_row_y}}; // {r, centre y of row r}; only the y is read
    int bg_y = 0;                                // background scroll, pixels: 0, 2, ..., 598
    Ship ship{};
    Bullet bullets[bullet_count]{};
    Comet comets[comet_count]{};
    Block block[block_count]{};
    PointList linie[grid_rows]{};  // all 20 cells of row r, ascending x; never changed
    PointList liniab[grid_rows]{}; // cells of row r listed as occupied, kept sorted
    OpadRow opad[grid_rows]{};     // row r's fixed copy of its cells, and its solid flag
    PointList liniaf[grid_rows]{}; // cells of row r listed as free, in no set order
    ALLEGRO_DISPLAY* display = nullptr;
    ALLEGRO_EVENT_QUEUE* event_queue = nullptr;
    ALLEGRO_TIMER* timer = nullptr;
    ALLEGRO_BITMAP* background = nullptr;
    ALLEGRO_BITMAP* comet_image = nullptr;
    ALLEGRO_BITMAP* ship_image = nullptr;
    ALLEGRO_EVENT ev{};          // the event of the current pass
    ALLEGRO_MOUSE_STATE state{}; // the mouse as polled before that event
};

// Gives the ship, the pools and the grid their starting values.
void init_game(GameState& game);

// Start-up: library, window, add-ons, input, queue, timer, state, images.
// Returns 0 when the game is ready to run, or the exit status of the failure
// (with its one line already on standard error).
int start_game(GameState& game);

// How a loop pass takes its event: waiting until one comes, in a window of its
// own; only one already waiting, in a browser page, whose code may not block.
enum class EventWait { until_one, none };

// What a loop pass did: found no event waiting (only with EventWait::none),
// handled one, or handled one and then drew a frame.
enum class PassOutcome { no_event, handled, drew_frame };

// One pass of the loop, the same on every platform: the mouse as it is, one
// event, its handling (handle_event), and a frame when one is due and no
// other event waits.
PassOutcome run_pass(GameState& game, EventWait wait);

// The loop: passes until the window is closed. What drives them is the
// platform's (loop_desktop.cpp, loop_web.cpp): on the desktop a plain loop
// of waiting passes, which returns when the game is done; in a browser page
// the browser's animation frames, and it never returns (the page's own file
// says how the game ends there).
void run_game(GameState& game);

// Releases the images, the queue, the timer and the window.
void stop_game(GameState& game);

// The part of a loop pass after the event was taken: count it, scroll, act on
// the mouse, fire a held shot, tick or close, and end the post-hit period.
void handle_event(GameState& game);

// One timer event of game work, in order.
void run_tick(GameState& game);

// The frame's layers, back to front, on the current target. Only reads.
void draw_frame(const GameState& game);

// One frame: its layers, then flip, and clear the new back buffer to black
// (in a browser page the clear comes first instead: page.hpp).
void render_frame(const GameState& game);
