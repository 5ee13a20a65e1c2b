// Fuzz target: arbitrary bytes become a stream of loop passes for the
// simulator, which runs the game's own pass and tick and mirrors each pass
// step by step. A broken invariant, or a pass that its mirror does not
// match, aborts with the tick and what was wrong.
//
// Layout of an input:
//   byte 0     flags: bit 0 mirrors with the reference steps, bit 1
//              ends the stream with the window-close event
//   byte 1     where the game starts, % 7: 0 a fresh game, 1-6 one of six
//              games taken from random play after 2,000 to 9,000 ticks
//              (full stacks, falling blocks), made once per process
//   bytes 2-5  seed of the comet random source
//   then       operations, one byte each plus their arguments:
//     op % 12 = 0-3   one timer event (bit 4: the queue is empty after it)
//               4     pointer motion to (s16, s16): anywhere X can report
//               5     pointer motion near the window: (4 * u8 - 100, 3 * u8 - 100)
//               6     button press, button u8 % 8
//               7     button release, button u8 % 8
//               8     the polled button mask becomes u8 (the device may be
//                     ahead of or behind the queue)
//               9     another event: keys, window and pointer-crossing events
//              10     1 to 256 timer events in a row
//              11     32 to 8192 timer events in a row (a parked ship)
// Ticks stop at 1,000 per input, or at 120 with the reference steps, whose
// nested scans are slow under the sanitizers.

#include "player.hpp"
#include "runs.hpp"
#include "sim.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at;

    bool done() const { return at >= size; }
    std::uint8_t u8() { return at < size ? data[at++] : 0; }
    int s16() {
        const unsigned low = u8();
        const unsigned high = u8();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }
};

long long max_ticks = 1000;

const unsigned other_types[] = {ALLEGRO_EVENT_KEY_DOWN,
                                ALLEGRO_EVENT_KEY_CHAR,
                                ALLEGRO_EVENT_KEY_UP,
                                ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY,
                                ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY,
                                ALLEGRO_EVENT_MOUSE_WARPED,
                                ALLEGRO_EVENT_DISPLAY_EXPOSE,
                                ALLEGRO_EVENT_DISPLAY_RESIZE,
                                ALLEGRO_EVENT_DISPLAY_LOST,
                                ALLEGRO_EVENT_DISPLAY_FOUND,
                                ALLEGRO_EVENT_DISPLAY_SWITCH_IN,
                                ALLEGRO_EVENT_DISPLAY_SWITCH_OUT,
                                ALLEGRO_EVENT_DISPLAY_ORIENTATION,
                                ALLEGRO_EVENT_DISPLAY_HALT_DRAWING,
                                ALLEGRO_EVENT_DISPLAY_RESUME_DRAWING,
                                ALLEGRO_EVENT_JOYSTICK_AXIS,
                                ALLEGRO_EVENT_TOUCH_BEGIN,
                                1024 /* a user event */};

Sim sim;

// Games in progress to start from: random play, seeds 1 and 2, after 2,000,
// 5,000 and 9,000 ticks.
constexpr int start_count = 6;
SimSnapshot* starts = nullptr;

void make_starts() {
    starts = new SimSnapshot[start_count];
    Player player;
    int taken = 0;
    for (std::uint64_t seed = 1; seed <= 2; ++seed) {
        sim_start(sim, seed, false);
        player_start(player, seed);
        for (const long long at : {2000, 5000, 9000}) {
            if (!play_until(sim, player, at)) {
                std::fprintf(stderr, "cometfall fuzz: violation in random play: %s\n", sim.why);
                std::abort();
            }
            take_snapshot(sim.game, starts[taken++]);
        }
        sim_stop(sim);
    }
}

struct Stream {
    Bytes in;
    ALLEGRO_MOUSE_STATE state{}; // as polled before each event
    int x = ship_start_x;        // the pointer
    int y = ship_start_y;

    void pass(ALLEGRO_EVENT ev, bool empty) {
        state.x = x;
        state.y = y;
        if (!sim_pass(sim, ev, state, empty)) {
            std::fprintf(stderr, "cometfall fuzz: violation at tick %lld (pass %lld): %s\n",
                         sim.fail_tick, sim.fail_pass, sim.why);
            std::abort();
        }
    }
    void timers(int n) {
        ALLEGRO_EVENT ev{};
        ev.type = ALLEGRO_EVENT_TIMER;
        for (int i = 0; i < n && sim.counts.ticks < max_ticks; ++i) {
            pass(ev, true);
        }
    }
    void motion(int to_x, int to_y) {
        ALLEGRO_EVENT ev{};
        ev.mouse.type = ALLEGRO_EVENT_MOUSE_AXES;
        ev.mouse.x = to_x;
        ev.mouse.y = to_y;
        pass(ev, in.u8() & 1);
        x = to_x;
        y = to_y;
    }
    void button(unsigned type, unsigned number) {
        ALLEGRO_EVENT ev{};
        ev.mouse.type = type;
        ev.mouse.x = x;
        ev.mouse.y = y;
        ev.mouse.button = number;
        pass(ev, false);
        if (number >= 1 && number <= 16) {
            const int bit = 1 << (number - 1);
            state.buttons = type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN ? state.buttons | bit
                                                                    : state.buttons & ~bit;
        }
    }
    void other() {
        ALLEGRO_EVENT ev{};
        const std::uint8_t pick = in.u8();
        ev.type = other_types[pick % (sizeof other_types / sizeof other_types[0])];
        if (ev.type >= ALLEGRO_EVENT_KEY_DOWN && ev.type <= ALLEGRO_EVENT_KEY_UP) {
            ev.keyboard.keycode = in.u8();
            ev.keyboard.unichar = in.u8();
        } else if (ev.type >= ALLEGRO_EVENT_MOUSE_AXES && ev.type <= ALLEGRO_EVENT_MOUSE_WARPED) {
            ev.mouse.x = x;
            ev.mouse.y = y;
        }
        pass(ev, pick & 0x80);
    }
};

// The input's header: how the run mirrors, where it starts, the seed.
struct Header {
    bool reference;
    bool close_at_end;
    int start; // 0 a fresh game, else starts[start - 1]
    std::uint64_t seed;
};

Header read_header(Bytes& in) {
    Header h{};
    const std::uint8_t flags = in.u8();
    h.reference = (flags & 1) != 0;
    h.close_at_end = (flags & 2) != 0;
    h.start = in.u8() % (start_count + 1);
    for (int i = 0; i < 4; ++i) {
        h.seed = h.seed << 8 | in.u8();
    }
    return h;
}

void start_run(Stream& s, const Header& h) {
    max_ticks = h.reference ? 120 : 1000;
    if (h.start == 0) {
        sim_start(sim, h.seed, h.reference);
    } else {
        sim_start_at(sim, starts[h.start - 1], h.seed, h.reference);
        s.x = sim.game.ship.x;
        s.y = sim.game.ship.y;
    }
}

// One operation and its arguments, as the layout at the top lists them.
void run_operation(Stream& s) {
    const std::uint8_t op = s.in.u8();
    switch (op % 12) {
    case 0:
    case 1:
    case 2:
    case 3: {
        ALLEGRO_EVENT ev{};
        ev.type = ALLEGRO_EVENT_TIMER;
        s.pass(ev, op & 0x10);
        break;
    }
    case 4: {
        const int to_x = s.in.s16();
        const int to_y = s.in.s16();
        s.motion(to_x, to_y);
        break;
    }
    case 5: {
        const int to_x = 4 * s.in.u8() - 100;
        const int to_y = 3 * s.in.u8() - 100;
        s.motion(to_x, to_y);
        break;
    }
    case 6:
        s.button(ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, s.in.u8() % 8);
        break;
    case 7:
        s.button(ALLEGRO_EVENT_MOUSE_BUTTON_UP, s.in.u8() % 8);
        break;
    case 8:
        s.state.buttons = s.in.u8();
        break;
    case 9:
        s.other();
        break;
    case 10:
        s.timers(1 + s.in.u8());
        break;
    default:
        s.timers(32 * (1 + s.in.u8()));
        break;
    }
}

// The window-close event: it must end the loop.
void close_window(Stream& s) {
    ALLEGRO_EVENT ev{};
    ev.type = ALLEGRO_EVENT_DISPLAY_CLOSE;
    s.pass(ev, true);
    if (!sim.game.done) {
        std::fprintf(stderr, "cometfall fuzz: the close event did not end the loop\n");
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (starts == nullptr) {
        make_starts();
    }
    Stream s{Bytes{data, size, 0}};
    const Header header = read_header(s.in);
    start_run(s, header);
    while (!s.in.done() && sim.counts.ticks < max_ticks) {
        run_operation(s);
    }
    if (header.close_at_end) {
        close_window(s);
    }
    sim_stop(sim);
    return 0;
}
