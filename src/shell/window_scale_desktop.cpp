// The game in a window of its own (X11, Windows): the desktop may resize it,
// maximise it or make it fullscreen, and the board follows.
//
// At 800 x 600 the frame is drawn on the window's back buffer as it always
// was. At any other size its layers go to an 800 x 600 bitmap of the board,
// which show_board then draws on the back buffer in one call, scaled to the
// largest 4 : 3 rectangle that fits, centred, on black. So the frame has the
// same draw calls at any size and one more, everything past the board's
// edges stays clipped as in an 800 x 600 window, and the circles of bullets
// and markers are the 1x circles scaled, not other circles drawn larger.
//
// At a whole multiple of 800 x 600 the board is sampled by nearest neighbour:
// every game pixel becomes an exact square of screen pixels, the 2x frame the
// 1x frame doubled. Between multiples it is sampled linearly. Nearest
// neighbour there would make game pixels of uneven sizes (at 1.8x, columns
// and rows of 1 and 2 screen pixels in turn): the sky scrolling 2 game
// pixels a tick and the ship crossing the board would wobble as they pass
// the seams, and the thin bullets change width. Linear sampling keeps every
// game pixel the same size and every motion even, a little soft.
#include "shell/window_scale.hpp"

#include "base/board.hpp"

namespace {

ALLEGRO_BITMAP* board = nullptr; // null while the window is 800 x 600
bool board_smooth = false;       // sampled linearly, not by nearest neighbour
BoardFit fit{0, 0, window_w, window_h};
bool bars_x = false; // the board leaves bars at the sides
bool bars_y = false; // or above and below

// a / b rounded down, for b > 0 and a of either sign.
long long floor_div(long long a, long long b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// A bitmap of the board, sampled as asked when it is drawn scaled; null
// when none can be made.
ALLEGRO_BITMAP* make_board(bool smooth) {
    ALLEGRO_STATE parameters;
    al_store_state(&parameters, ALLEGRO_STATE_NEW_BITMAP_PARAMETERS);
    al_set_new_bitmap_flags(ALLEGRO_VIDEO_BITMAP |
                            (smooth ? ALLEGRO_MIN_LINEAR | ALLEGRO_MAG_LINEAR : 0));
    ALLEGRO_BITMAP* made = al_create_bitmap(window_w, window_h);
    al_restore_state(&parameters);
    return made;
}

// Fits the board to the display's new size and makes the frame's target
// ready for it, cleared to black.
void refit(ALLEGRO_DISPLAY* display) {
    const int width = al_get_display_width(display);
    const int height = al_get_display_height(display);
    al_set_target_backbuffer(display);
    const bool scaled = width != window_w || height != window_h;
    fit = fit_board(width, height);
    const bool smooth = fit.w % window_w != 0;
    if (board && (!scaled || smooth != board_smooth)) {
        al_destroy_bitmap(board);
        board = nullptr;
    }
    if (scaled && !board) {
        board = make_board(smooth);
        board_smooth = smooth;
    }
    if (scaled && !board) {
        // No bitmap for the board: it is drawn unscaled in the corner, and
        // the pointer maps as it does there.
        fit = BoardFit{0, 0, window_w, window_h};
    }
    bars_x = fit.w < width;
    bars_y = fit.h < height;
    // The back buffer's pixels are undefined after a resize: the first frame
    // at the new size, like every other, is drawn over black.
    al_clear_to_color(al_map_rgb(0, 0, 0));
    if (board) {
        al_set_target_bitmap(board);
        al_clear_to_color(al_map_rgb(0, 0, 0));
    }
}

} // namespace

BoardFit fit_board(int window_width, int window_height) {
    BoardFit placed{};
    // Width-bound when the window is at most 4 : 3, else height-bound; never
    // less than a pixel, as a window can be made tiny.
    const long long wide = static_cast<long long>(window_width) * window_h;
    const long long tall = static_cast<long long>(window_height) * window_w;
    if (wide <= tall) {
        placed.w = window_width;
        placed.h = static_cast<int>(static_cast<long long>(window_width) * window_h / window_w);
    } else {
        placed.h = window_height;
        placed.w = static_cast<int>(static_cast<long long>(window_height) * window_w / window_h);
    }
    placed.w = placed.w < 1 ? 1 : placed.w;
    placed.h = placed.h < 1 ? 1 : placed.h;
    placed.x = (window_width - placed.w) / 2;
    placed.y = (window_height - placed.h) / 2;
    return placed;
}

int board_pixel(int p, int start, int span, int board_span, bool bars) {
    const long long pixel = floor_div(static_cast<long long>(p - start) * board_span, span);
    if (bars && pixel < 0) {
        return 0;
    }
    if (bars && pixel >= board_span) {
        return board_span - 1;
    }
    return static_cast<int>(pixel);
}

void follow_window(ALLEGRO_EVENT& ev) {
    switch (ev.type) {
    case ALLEGRO_EVENT_DISPLAY_RESIZE:
        al_acknowledge_resize(ev.display.source);
        refit(ev.display.source);
        break;
    case ALLEGRO_EVENT_MOUSE_AXES:
    case ALLEGRO_EVENT_MOUSE_BUTTON_DOWN:
    case ALLEGRO_EVENT_MOUSE_BUTTON_UP:
    case ALLEGRO_EVENT_MOUSE_WARPED:
    case ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY:
    case ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY:
        if (board) {
            ev.mouse.x = board_pixel(ev.mouse.x, fit.x, fit.w, window_w, bars_x);
            ev.mouse.y = board_pixel(ev.mouse.y, fit.y, fit.h, window_h, bars_y);
        }
        break;
    default:
        break;
    }
}

void show_board() {
    if (!board) {
        return;
    }
    al_set_target_backbuffer(al_get_current_display());
    al_clear_to_color(al_map_rgb(0, 0, 0));
    // Copied, not blended: the board's own colours, whatever its alpha.
    ALLEGRO_STATE blending;
    al_store_state(&blending, ALLEGRO_STATE_BLENDER);
    al_set_blender(ALLEGRO_ADD, ALLEGRO_ONE, ALLEGRO_ZERO);
    al_draw_scaled_bitmap(board, 0.0f, 0.0f, static_cast<float>(window_w),
                          static_cast<float>(window_h), static_cast<float>(fit.x),
                          static_cast<float>(fit.y), static_cast<float>(fit.w),
                          static_cast<float>(fit.h), 0);
    al_restore_state(&blending);
    // The next frame's layers, and the clear after the flip, go to the board.
    al_set_target_bitmap(board);
}

void release_board() {
    if (board) {
        al_set_target_backbuffer(al_get_current_display());
        al_destroy_bitmap(board);
        board = nullptr;
    }
}
