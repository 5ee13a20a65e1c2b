// The game in a browser page: when the back buffer is cleared, and a clock
// that stops while the page is hidden.
//
// The game's loop is the same as on the desktop: it blocks in
// al_wait_for_event until the next event, and never returns to the browser.
// A page's code may not block, yet this works because of two choices of the
// build. The page is linked in the asynchronous mode (emscripten's ASYNCIFY,
// tools/web/CMakeLists.txt): a call that sleeps saves the program's stack,
// returns to the browser, and resumes where it was when the sleep is over.
// And Allegro is built to wait by sleeping (WANT_WAIT_EVENT_SLEEP,
// tools/web/deps.sh): with no threads in the page to wake it,
// al_wait_for_event does not wait on a condition but, while its queue is
// empty, sleeps a millisecond (al_rest) and then polls its sources. Each of
// those sleeps yields to the browser, which meanwhile runs its input
// handlers and timers and composites the canvas.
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
// game yields only while it waits for an event: after the frame's last step.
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
