#include "player.hpp"

enum Phase { away, hunt, chaos, edges, sweep };

static void new_phase(Player& p) {
    const int pick = p.rng.below(100);
    if (pick < 45) {
        p.phase = away;
        p.phase_ticks = p.rng.between(500, 4000);
    } else if (pick < 75) {
        p.phase = hunt;
        p.phase_ticks = p.rng.between(200, 1500);
    } else if (pick < 85) {
        p.phase = chaos;
        p.phase_ticks = p.rng.between(50, 400);
    } else {
        p.phase = edges;
        p.phase_ticks = p.rng.between(100, 600);
    }
}

void player_start(Player& player, std::uint64_t seed) {
    player = Player{};
    player.rng.state = seed ^ 0x5851f42d4c957f2dULL;
    player.x = ship_start_x;
    player.y = ship_start_y;
    new_phase(player);
}

// Somewhere the ship cannot touch a comet in flight or a block: well beside
// the window, or below it.
static void far_away(Player& p) {
    switch (p.rng.below(3)) {
    case 0:
        p.x = p.rng.between(-3000, -70);
        p.y = p.rng.between(-1000, 3000);
        break;
    case 1:
        p.x = p.rng.between(window_w + 70, 4000);
        p.y = p.rng.between(-1000, 3000);
        break;
    default:
        p.x = p.rng.between(-200, window_w + 200);
        p.y = p.rng.between(window_h + 50, 3000);
        break;
    }
}

// A spot on or just beyond an edge or a corner of the window.
static void on_edge(Player& p) {
    static const int xs[] = {-1, 0, 1, window_w - 1, window_w, window_w + 1};
    static const int ys[] = {-1, 0, 1, window_h - 1, window_h, window_h + 1};
    if (p.rng.chance(500)) {
        p.x = xs[p.rng.below(6)];
        p.y = p.rng.between(-1, window_h);
    } else {
        p.x = p.rng.between(-1, window_w);
        p.y = ys[p.rng.below(6)];
    }
}

static void mouse_event(ALLEGRO_EVENT& ev, unsigned type, const Player& p) {
    ev.mouse.type = type;
    ev.mouse.x = p.x;
    ev.mouse.y = p.y;
    ev.mouse.z = 0;
    ev.mouse.w = 0;
}

static void press(Player& p, ALLEGRO_EVENT& ev, unsigned button) {
    mouse_event(ev, ALLEGRO_EVENT_MOUSE_BUTTON_DOWN, p);
    ev.mouse.button = button;
    if (button >= 1 && button <= 16) {
        p.held |= 1 << (button - 1);
    }
}

static void release(Player& p, ALLEGRO_EVENT& ev, unsigned button) {
    mouse_event(ev, ALLEGRO_EVENT_MOUSE_BUTTON_UP, p);
    ev.mouse.button = button;
    if (button >= 1 && button <= 16) {
        p.held &= ~(1 << (button - 1));
    }
}

static void key_event(Player& p, ALLEGRO_EVENT& ev) {
    static const unsigned types[] = {ALLEGRO_EVENT_KEY_DOWN, ALLEGRO_EVENT_KEY_CHAR,
                                     ALLEGRO_EVENT_KEY_UP};
    ev.keyboard.type = types[p.rng.below(3)];
    ev.keyboard.keycode = p.rng.between(1, ALLEGRO_KEY_MAX - 1);
    ev.keyboard.unichar = p.rng.between(0, 0x7f);
    ev.keyboard.modifiers = 0;
    ev.keyboard.repeat = false;
}

static void display_event(Player& p, ALLEGRO_EVENT& ev) {
    static const unsigned types[] = {
        ALLEGRO_EVENT_DISPLAY_SWITCH_OUT,  ALLEGRO_EVENT_DISPLAY_SWITCH_IN,
        ALLEGRO_EVENT_DISPLAY_EXPOSE,      ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY,
        ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY, ALLEGRO_EVENT_MOUSE_WARPED,
        ALLEGRO_EVENT_DISPLAY_RESIZE,      ALLEGRO_EVENT_DISPLAY_LOST,
        ALLEGRO_EVENT_DISPLAY_FOUND};
    const unsigned type = types[p.rng.below(9)];
    if (type == ALLEGRO_EVENT_MOUSE_ENTER_DISPLAY || type == ALLEGRO_EVENT_MOUSE_LEAVE_DISPLAY ||
        type == ALLEGRO_EVENT_MOUSE_WARPED) {
        mouse_event(ev, type, p);
        return;
    }
    ev.display.type = type;
    ev.display.x = 0;
    ev.display.y = 0;
    ev.display.width = window_w;
    ev.display.height = window_h;
    if (type == ALLEGRO_EVENT_DISPLAY_SWITCH_OUT) {
        p.held = 0; // the button-up events are lost with the focus
    }
}

static void hunt_event(Player& p, ALLEGRO_EVENT& ev) {
    const int pick = p.rng.below(1000);
    if (pick < 700) {
        // Follow the falling comets and the stacks, mostly low in the window.
        if (p.rng.chance(150)) {
            p.x = p.rng.between(0, window_w - 1);
            p.y = p.rng.between(0, window_h - 1);
        } else {
            p.x = p.x + p.rng.between(-30, 30);
            p.y = p.y + p.rng.between(-20, 20);
            p.x = p.x < 0 ? 0 : (p.x >= window_w ? window_w - 1 : p.x);
            p.y = p.y < 200 ? 200 : (p.y >= window_h ? window_h - 1 : p.y);
        }
        mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
    } else if (pick < 900) {
        // Button 1: tapped in mode 0, held in the others.
        if (p.held & 1) {
            release(p, ev, 1);
        } else {
            press(p, ev, 1);
        }
    } else if (pick < 960) {
        if (p.held & 2) {
            release(p, ev, 2);
        } else {
            press(p, ev, 2);
        }
    } else if (pick < 962 && !slow_comets) {
        // Slow comets on, rarely; the player switches them off again later.
        press(p, ev, 3);
        p.held &= ~4;
    } else if (pick < 985) {
        const unsigned button = static_cast<unsigned>(p.rng.between(4, 5));
        if (p.held & (1 << (button - 1))) {
            release(p, ev, button);
        } else {
            press(p, ev, button);
        }
    } else {
        key_event(p, ev);
    }
}

static void chaos_event(Player& p, ALLEGRO_EVENT& ev) {
    const int pick = p.rng.below(100);
    if (pick < 40) {
        // Anywhere a pointer position can be reported (16-bit window coordinates).
        if (p.rng.chance(300)) {
            p.x = p.rng.between(-32768, 32767);
            p.y = p.rng.between(-32768, 32767);
        } else {
            p.x = p.rng.between(-200, window_w + 200);
            p.y = p.rng.between(-200, window_h + 200);
        }
        mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
        ev.mouse.z = p.rng.between(-3, 3); // wheel turns come as axes events too
    } else if (pick < 60) {
        static const unsigned buttons[] = {1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                           2, 2, 2, 4, 4, 4, 5, 5, 5, 3};
        const unsigned button = buttons[p.rng.below(20)];
        press(p, ev, button);
        p.held &= ~4; // button 3 is tapped
    } else if (pick < 75) {
        release(p, ev, static_cast<unsigned>(p.rng.between(1, 5)));
    } else if (pick < 88) {
        key_event(p, ev);
    } else {
        display_event(p, ev);
    }
}

static void edge_event(Player& p, ALLEGRO_EVENT& ev) {
    if (p.rng.chance(800)) {
        on_edge(p);
        mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
    } else if (p.held & 1) {
        release(p, ev, 1);
    } else {
        press(p, ev, 1);
    }
}

// Events waiting behind a timer event: mostly none, sometimes a burst; a
// parked player sends few.
static int events_before_next_tick(Player& p) {
    const int pick = p.rng.below(100);
    if (pick < (p.phase == away ? 90 : 55)) {
        return 0;
    }
    if (pick < 85) {
        return 1;
    }
    if (pick < 97) {
        return p.rng.between(2, 4);
    }
    return p.rng.between(5, 20);
}

// A comet that missed the row centres falls on below the window for ever and
// keeps its column closed. Pointer positions reach 32767, so the player can
// still catch it with the ship for a while: the index of one, or -1.
static int lost_comet(const GameState& game) {
    for (int i = 0; i < comet_count; ++i) {
        const Comet& c = game.comets[i];
        if (c.live && c.y > window_h + 40 && c.y < 30000) {
            return i;
        }
    }
    return -1;
}

// Comets off the row centres now would be lost if they went back to normal
// speed: how many there are.
static int comets_off_rows(const GameState& game) {
    int n = 0;
    for (const Comet& c : game.comets) {
        n += (c.live && c.y % block_fall_px != 0) ? 1 : 0;
    }
    return n;
}

void player_next(Player& p, const GameState& game, ALLEGRO_EVENT& ev, ALLEGRO_MOUSE_STATE& state,
                 bool& queue_empty_after) {
    ev = ALLEGRO_EVENT{};
    // The poll comes before the event is taken: the mouse as it was. Now and
    // then the device is a step ahead of the queue; that is set below.
    state = ALLEGRO_MOUSE_STATE{};
    state.x = p.x;
    state.y = p.y;
    state.buttons = p.held;

    if (p.pending == 0) {
        ev.timer.type = ALLEGRO_EVENT_TIMER;
        ev.timer.count = 0;
        p.slow_ticks = slow_comets ? p.slow_ticks + 1 : 0;
        if (--p.phase_ticks <= 0 || (p.phase == sweep && lost_comet(game) < 0)) {
            new_phase(p);
            if (p.phase == away) {
                far_away(p); // sent as the first event of the phase
                p.pending = 1;
            }
        } else if (p.phase != sweep && lost_comet(game) >= 0 && p.rng.chance(20)) {
            p.phase = sweep;
            p.phase_ticks = 400;
        }
        if (p.phase == sweep) {
            p.pending += 1; // the ship goes where the lost comet will be
        }
        // Slow comets go off again after a while; see below for when.
        if (!p.slow_off && p.slow_ticks > 0 && p.rng.chance(10)) {
            p.pending += 1;
            p.slow_off = true;
        }
        p.pending += events_before_next_tick(p);
        queue_empty_after = p.pending == 0 || p.rng.chance(300);
        return;
    }

    --p.pending;
    queue_empty_after = p.pending == 0 && p.rng.chance(500);
    if (p.slow_off) {
        p.slow_off = false;
        // Mostly the player waits until at most one comet is off the row
        // centres (the sweep catches it); now and then not.
        const bool careless = p.rng.chance(100) || p.slow_ticks > 3000;
        if (slow_comets && (careless || comets_off_rows(game) <= 1)) {
            press(p, ev, 3);
            p.held &= ~4;
            return;
        }
    }
    if (p.phase == sweep) {
        const int i = lost_comet(game);
        if (i >= 0 && p.rng.chance(900)) {
            p.x = game.comets[i].x;
            p.y = game.comets[i].y + block_fall_px; // where it will be after the next move
            mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
        } else {
            key_event(p, ev);
        }
        return;
    }
    if (p.phase == away) {
        // Parked: the first event moves the ship away; later ones are the
        // odd key, wheel turn or switch of focus.
        const int pick = p.rng.below(100);
        if (pick < 60) {
            mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
        } else if (pick < 80) {
            key_event(p, ev);
        } else if (pick < 90) {
            display_event(p, ev);
        } else if (p.held & 1) {
            release(p, ev, 1);
        } else {
            press(p, ev, p.rng.chance(800) ? 1 : 2);
        }
        return;
    }
    if (p.phase == chaos) {
        chaos_event(p, ev);
        if (p.rng.chance(100)) {
            state.buttons = p.held; // the device ahead of the queue
        }
        return;
    }
    if (p.phase == edges) {
        edge_event(p, ev);
        return;
    }
    hunt_event(p, ev);
}
