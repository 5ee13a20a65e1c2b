// The game in a browser page: when the back buffer is cleared, and a clock
// that stops while the page is hidden.
//
// The page's code may not block, and no thread of the page's can wake it: the
// browser's animation frames drive the game's loop (loop_web.cpp), and each
// returns to the browser once it has drawn a frame or has no event left.
// Allegro's timer has no thread here either: its SDL back end turns the time
// since its last poll into the ticks due whenever the game polls an event
// queue or the mouse, as every loop pass does. Between the animation frames
// the browser runs its input handlers and timers and composites the canvas.
#include "shell/page.hpp"

#include <emscripten/html5.h>

namespace {

ALLEGRO_TIMER* page_timer = nullptr;
// An event queue no source is registered with: polling it brings the library's
// clock up to now without delivering anything.
ALLEGRO_EVENT_QUEUE* clock_queue = nullptr;

// The library counts timer ticks from the time between two of its polls. So
// each change first polls, with the timer in its old state: the visible time
// up to a hide still becomes ticks, and the hidden time up to a show does not.
void follow_visibility(bool hidden) {
    al_is_event_queue_empty(clock_queue);
    if (hidden) {
        al_stop_timer(page_timer);
    } else {
        al_resume_timer(page_timer);
    }
}

EM_BOOL on_visibility_change(int /*event_type*/, const EmscriptenVisibilityChangeEvent* event,
                             void* /*user_data*/) {
    follow_visibility(event->hidden != 0);
    return EM_FALSE;
}

} // namespace

// The browser composites the canvas whenever the page's code yields, and the
// game yields after a frame's last step (or when no event waits).
// Cleared there, the canvas would sometimes be shown black; cleared first, it
// always holds the last frame drawn. The pixels are the same either way, as
// each frame is drawn over black.
void clear_back_buffer_at(FrameStep step) {
    if (step == FrameStep::before_drawing) {
        al_clear_to_color(al_map_rgb(0, 0, 0));
    }
}

// A hidden page gets no animation frames and slowed timers, and the ticks of
// the hidden time would all be played at once when it came back, with the
// ship unable to move. So the game's clock stops while the page is hidden. A
// change for the browser only: in a window of its own the game never stops
// its clock.
void hold_timer_while_hidden(ALLEGRO_TIMER* timer) {
    page_timer = timer;
    clock_queue = al_create_event_queue();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, on_visibility_change);
    EmscriptenVisibilityChangeEvent status{};
    if (emscripten_get_visibility_status(&status) == EMSCRIPTEN_RESULT_SUCCESS && status.hidden) {
        follow_visibility(true);
    }
}

// Allegro's browser back end keeps a copy in memory of every texture that
// has been loaded or drawn into since the last flip, read back from WebGL
// in the flip, so that a resized window could have them again. The page's
// canvas is never resized, and a lost WebGL context is not restored. So the
// first frame would only wait for the three images to be read back (the sky
// alone is 1.9 MB), and the page would hold them twice.
void prepare_image_loading() {
    al_add_new_bitmap_flag(ALLEGRO_NO_PRESERVE_TEXTURE);
}
