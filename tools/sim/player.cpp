#include "player.hpp"

enum Phase { away, hunt, chaos, edges, sweep };

// The phases a player picks in turn (sweep is entered otherwise: when a comet
// is lost). Columns: the phase is picked when a draw from 0 to 99 falls below
// `below` and not below the row before; it then lasts from `shortest` to
// `longest` ticks.
struct PhaseOdds {
    int below;
    Phase phase;
    int shortest;
    int longest;
};

static const PhaseOdds phase_odds[] = {
    {45, away, 500, 4000},  // 45 %
    {75, hunt, 200, 1500},  // 30 %
    {85, chaos, 50, 400},   // 10 %
    {100, edges, 100, 600}, // 15 %
};

static void new_phase(Player& p) {
    const int pick = p.rng.below(100);
    for (const PhaseOdds& row : phase_odds) {
        if (pick < row.below) {
            p.phase = row.phase;
            p.phase_ticks = p.rng.between(row.shortest, row.longest);
            return;
        }
    }
}

void player_start(Player& player, std::uint64_t seed, SlowHabit habit) {
    player = Player{};
    player.habit = habit;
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

// Releases `button` if it is held, presses it if not.
static void press_or_release(Player& p, ALLEGRO_EVENT& ev, unsigned button) {
    if (p.held & (1 << (button - 1))) {
        release(p, ev, button);
    } else {
        press(p, ev, button);
    }
}

// Button 3 tapped: its press switches slow comets on or off.
static void switch_slow_comets(Player& p, ALLEGRO_EVENT& ev) {
    press(p, ev, 3);
    p.held &= ~4;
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

// What a hunting player does with an event.
enum HuntMove { follow, button_1, button_2, slow_on, button_4_or_5, type_key };

// Columns: the move is made when a draw from 0 to 999 falls below `below` and
// not below the row before. Switching slow comets on is skipped while they
// are on: the draw then falls to the next row.
struct HuntOdds {
    int below;
    HuntMove move;
};

static const HuntOdds hunt_odds[] = {
    {700, follow},        // 70 %
    {900, button_1},      // 20 %
    {960, button_2},      // 6 %
    {962, slow_on},       // 0.2 %
    {985, button_4_or_5}, // 2.3 %
    {1000, type_key},     // 1.5 %
};

static HuntMove pick_hunt_move(Player& p) {
    const int pick = p.rng.below(1000);
    for (const HuntOdds& row : hunt_odds) {
        if (pick < row.below && !(row.move == slow_on && slow_comets)) {
            return row.move;
        }
    }
    return type_key;
}

// Follows the falling comets and the stacks, mostly low in the window.
static void follow_the_board(Player& p, ALLEGRO_EVENT& ev) {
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
}

static void hunt_event(Player& p, ALLEGRO_EVENT& ev) {
    switch (pick_hunt_move(p)) {
    case follow:
        follow_the_board(p, ev);
        break;
    case button_1: // tapped in mode 0, held in the others
        press_or_release(p, ev, 1);
        break;
    case button_2:
        press_or_release(p, ev, 2);
        break;
    case slow_on: // rarely; the player switches them off again later
        switch_slow_comets(p, ev);
        break;
    case button_4_or_5:
        press_or_release(p, ev, static_cast<unsigned>(p.rng.between(4, 5)));
        break;
    case type_key:
        key_event(p, ev);
        break;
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
    } else {
        press_or_release(p, ev, 1);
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
        n += (c.live && c.y % comet_fall_px != 0) ? 1 : 0;
    }
    return n;
}

// Whether to send a press of button 3 before the next timer event: a careful
// player switches slow comets off again after a while (switch_slow_event
// tells when); a careless one switches them either way at any time.
static bool slow_switch_due(Player& p) {
    if (p.slow_switch) {
        return false;
    }
    if (p.habit == slow_careless) {
        return p.rng.chance(5);
    }
    return p.slow_ticks > 0 && p.rng.chance(10);
}

// With a timer event: the phase moves on, and the events to send before the
// next timer event are counted.
static void plan_tick(Player& p, const GameState& game) {
    p.slow_ticks = slow_comets ? p.slow_ticks + 1 : 0;
    if (--p.phase_ticks <= 0 || (p.phase == sweep && lost_comet(game) < 0)) {
        new_phase(p);
        if (p.phase == away) {
            far_away(p); // sent as the first event of the phase
            p.pending = 1;
        }
    } else if (p.phase != sweep && p.habit == slow_careful && lost_comet(game) >= 0 &&
               p.rng.chance(20)) {
        p.phase = sweep;
        p.phase_ticks = 400;
    }
    if (p.phase == sweep) {
        p.pending += 1; // the ship goes where the lost comet will be
    }
    if (slow_switch_due(p)) {
        p.pending += 1;
        p.slow_switch = true;
    }
    p.pending += events_before_next_tick(p);
}

// The press of button 3 that was planned, if the player still wants it.
static bool switch_slow_event(Player& p, const GameState& game, ALLEGRO_EVENT& ev) {
    p.slow_switch = false;
    if (p.habit == slow_careless) {
        switch_slow_comets(p, ev);
        return true;
    }
    // Mostly the player waits until at most one comet is off the row
    // centres (the sweep catches it); now and then not.
    const bool careless = p.rng.chance(100) || p.slow_ticks > 3000;
    if (slow_comets && (careless || comets_off_rows(game) <= 1)) {
        switch_slow_comets(p, ev);
        return true;
    }
    return false;
}

static void sweep_event(Player& p, const GameState& game, ALLEGRO_EVENT& ev) {
    const int i = lost_comet(game);
    if (i >= 0 && p.rng.chance(900)) {
        p.x = game.comets[i].x;
        p.y = game.comets[i].y + comet_fall_px; // where it will be after the next move
        mouse_event(ev, ALLEGRO_EVENT_MOUSE_AXES, p);
    } else {
        key_event(p, ev);
    }
}

// Parked: the first event moves the ship away; later ones are the odd key,
// wheel turn or switch of focus, and now and then button 1 let go or a tap
// of button 1 or 2.
static void away_event(Player& p, ALLEGRO_EVENT& ev) {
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
}

// An event of the phase the player is in. The chaos phase now and then
// polls the device a step ahead of the queue.
static void phase_event(Player& p, const GameState& game, ALLEGRO_EVENT& ev,
                        ALLEGRO_MOUSE_STATE& state) {
    switch (p.phase) {
    case sweep:
        sweep_event(p, game, ev);
        break;
    case away:
        away_event(p, ev);
        break;
    case chaos:
        chaos_event(p, ev);
        if (p.rng.chance(100)) {
            state.buttons = p.held;
        }
        break;
    case edges:
        edge_event(p, ev);
        break;
    default:
        hunt_event(p, ev);
        break;
    }
}

void player_next(Player& p, const GameState& game, ALLEGRO_EVENT& ev, ALLEGRO_MOUSE_STATE& state,
                 bool& queue_empty_after) {
    ev = ALLEGRO_EVENT{};
    // The poll comes before the event is taken: the mouse as it was.
    state = ALLEGRO_MOUSE_STATE{};
    state.x = p.x;
    state.y = p.y;
    state.buttons = p.held;

    if (p.pending == 0) {
        ev.timer.type = ALLEGRO_EVENT_TIMER;
        ev.timer.count = 0;
        plan_tick(p, game);
        queue_empty_after = p.pending == 0 || p.rng.chance(300);
        return;
    }
    --p.pending;
    queue_empty_after = p.pending == 0 && p.rng.chance(500);
    if (p.slow_switch && switch_slow_event(p, game, ev)) {
        return;
    }
    phase_event(p, game, ev, state);
}
