#include "sim.hpp"

#include "base/wrapping.hpp"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

// --- Random numbers ------------------------------------------------------------

std::uint64_t SimRng::next() {
    std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

int SimRng::below(int n) {
    return static_cast<int>(next() % static_cast<std::uint64_t>(n));
}

int SimRng::between(int lo, int hi) {
    return lo + below(hi - lo + 1);
}

bool SimRng::chance(int per_mille) {
    return below(1000) < per_mille;
}

static SimRng comet_rng{0};

void seed_comet_random(std::uint64_t seed) {
    comet_rng.state = seed;
}

int sim_comet_random() {
    // 31 bits: never negative, as rand's values are not.
    return static_cast<int>(comet_rng.next() >> 33);
}

std::uint64_t comet_random_state() {
    return comet_rng.state;
}

void set_comet_random_state(std::uint64_t state) {
    comet_rng.state = state;
}

// --- Trace capture -------------------------------------------------------------

// "x:y" with optional minus signs and at most ten digits each.
static bool parse_position(const char* text, int& x, int& y) {
    long long values[2] = {0, 0};
    const char* p = text;
    for (int part = 0; part < 2; ++part) {
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        int digits = 0;
        while (*p >= '0' && *p <= '9' && digits < 11) {
            values[part] = values[part] * 10 + (*p - '0');
            ++p;
            ++digits;
        }
        if (digits == 0 || digits > 10) {
            return false;
        }
        values[part] = negative ? -values[part] : values[part];
        if (values[part] < -2147483648LL || values[part] > 2147483647LL) {
            return false;
        }
        if (part == 0) {
            if (*p != ':') {
                return false;
            }
            ++p;
        }
    }
    if (*p != '\0') {
        return false;
    }
    x = static_cast<int>(values[0]);
    y = static_cast<int>(values[1]);
    return true;
}

static void finish_line(TraceTap& tap) {
    tap.line[tap.length] = '\0';
    int x = 0;
    int y = 0;
    if (tap.overlong) {
        ++tap.others;
    } else if (std::strcmp(tap.line, "col") == 0) {
        ++tap.cols;
        ++tap.pass_cols;
        if (tap.pass_positions == 0) {
            tap.col_before_position = true;
        }
    } else if (parse_position(tap.line, x, y)) {
        ++tap.positions;
        ++tap.pass_positions;
        tap.last_x = x;
        tap.last_y = y;
    } else {
        ++tap.others;
    }
    tap.length = 0;
    tap.overlong = false;
}

static ssize_t tap_write(void* cookie, const char* buffer, size_t size) {
    TraceTap& tap = *static_cast<TraceTap*>(cookie);
    for (size_t i = 0; i < size; ++i) {
        if (buffer[i] == '\n') {
            finish_line(tap);
        } else if (tap.length < static_cast<int>(sizeof tap.line) - 1) {
            tap.line[tap.length++] = buffer[i];
        } else {
            tap.overlong = true;
        }
    }
    return static_cast<ssize_t>(size);
}

std::FILE* open_trace_tap(TraceTap& tap, char* buffer, std::size_t size) {
    tap = TraceTap{};
    const cookie_io_functions_t functions{nullptr, tap_write, nullptr, nullptr};
    std::FILE* file = fopencookie(&tap, "w", functions);
    if (file != nullptr) {
        // Our own buffer: stdio would otherwise allocate one at the first write.
        std::setvbuf(file, buffer, _IOFBF, size);
    }
    return file;
}

void reset_pass(TraceTap& tap) {
    tap.pass_positions = 0;
    tap.pass_cols = 0;
    tap.col_before_position = false;
}

// --- Invariants ----------------------------------------------------------------

static bool fail_with(char* why, std::size_t why_size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, why_size, format, args);
    va_end(args);
    return false;
}

// Column index of a column centre, or -1.
static int column_of(int x) {
    if (x < column_x(0) || x > column_x(grid_columns - 1) || (x - half_cell_px) % cell_px != 0) {
        return -1;
    }
    return (x - half_cell_px) / cell_px;
}

// The tables that never change after start-up, as build_grid makes them.
struct FixedTables {
    int tab[grid_rows][2];
    PointList linie[grid_rows];
};

static const FixedTables& fixed_tables() {
    static const FixedTables tables = [] {
        FixedTables t{};
        for (int r = 0; r < grid_rows; ++r) {
            t.tab[r][0] = r;
            t.tab[r][1] = row_y(r);
            for (int c = 0; c < grid_columns; ++c) {
                t.linie[r].push_back({column_x(c), row_y(r)});
            }
        }
        return t;
    }();
    return tables;
}

// A fixed table that changed: where.
static bool check_fixed_row(const GameState& game, int r, char* why, std::size_t why_size) {
    const FixedTables& fixed = fixed_tables();
    if (game.tab[r][0] != r || game.tab[r][1] != row_y(r)) {
        return fail_with(why, why_size, "tab[%d] is {%d, %d}", r, game.tab[r][0], game.tab[r][1]);
    }
    const PointList& all = game.linie[r];
    if (all.size() != grid_columns) {
        return fail_with(why, why_size, "linie[%d] holds %d points", r, all.size());
    }
    for (int c = 0; c < grid_columns; ++c) {
        if (all[c] != fixed.linie[r][c]) {
            return fail_with(why, why_size, "linie[%d][%d] is {%d, %d}", r, c, all[c][0],
                             all[c][1]);
        }
    }
    return fail_with(why, why_size, "opad[%d].points differs from linie[%d]", r, r);
}

static bool check_rows(const GameState& game, char* why, std::size_t why_size) {
    const FixedTables& fixed = fixed_tables();
    for (int r = 0; r < grid_rows; ++r) {
        const int y = row_y(r);
        if (std::memcmp(game.tab[r], fixed.tab[r], sizeof fixed.tab[r]) != 0 ||
            std::memcmp(&game.linie[r], &fixed.linie[r], sizeof(PointList)) != 0 ||
            std::memcmp(&game.opad[r].points, &fixed.linie[r], sizeof(PointList)) != 0) {
            return check_fixed_row(game, r, why, why_size);
        }
        const PointList& taken = game.liniab[r];
        const PointList& free = game.liniaf[r];
        if (taken.size() < 0 || taken.size() > grid_columns || free.size() < 0 ||
            free.size() > grid_columns || taken.size() + free.size() != grid_columns) {
            return fail_with(why, why_size, "row %d lists %d occupied + %d free cells", r,
                             taken.size(), free.size());
        }
        unsigned seen = 0;
        const PointList* lists[2] = {&taken, &free};
        for (const PointList* list : lists) {
            for (const Point& p : *list) {
                const int c = column_of(p[0]);
                if (c < 0 || p[1] != y) {
                    return fail_with(why, why_size, "row %d lists the point {%d, %d}", r, p[0],
                                     p[1]);
                }
                if (seen & (1u << c)) {
                    return fail_with(why, why_size, "row %d lists the cell {%d, %d} twice", r, p[0],
                                     p[1]);
                }
                seen |= 1u << c;
            }
        }
        for (int i = 1; i < taken.size(); ++i) {
            if (!(taken[i - 1] < taken[i])) {
                return fail_with(why, why_size, "liniab[%d] is not sorted at %d", r, i);
            }
        }
    }
    return true;
}

static bool check_comets(const GameState& game, char* why, std::size_t why_size) {
    unsigned columns = 0;
    for (int i = 0; i < comet_count; ++i) {
        const Comet& comet = game.comets[i];
        if (comet.id != 2 || comet.speed != 5 || comet.reserved != 0 || comet.boundx != 18 ||
            comet.boundy != 18 || comet.landed) {
            return fail_with(why, why_size, "comet %d: a fixed field changed", i);
        }
        if (!comet.live) {
            continue;
        }
        const int c = column_of(comet.x);
        if (c < 0) {
            return fail_with(why, why_size, "live comet %d at x %d, not a column centre", i,
                             comet.x);
        }
        if (columns & (1u << c)) {
            return fail_with(why, why_size, "live comet %d shares x %d with another", i, comet.x);
        }
        columns |= 1u << c;
    }
    return true;
}

static bool check_blocks(const GameState& game, char* why, std::size_t why_size) {
    for (int i = 0; i < block_count; ++i) {
        const Block& block = game.block[i];
        if (block.boundx != block_half_extent || block.boundy != block_half_extent) {
            return fail_with(why, why_size, "block %d: half-extents changed", i);
        }
        if (!block.active) {
            continue;
        }
        // Blocks come from comets on column centres, at y 580 or a multiple of
        // 5 above another block, and fall in steps of 5 down to 580 at most;
        // the landing step removes every block at y 5 or less.
        if (column_of(block.x) < 0 || block.y % block_fall_px != 0 || block.y <= top_removal_y ||
            block.y > bottom_row_y) {
            return fail_with(why, why_size, "block %d at {%d, %d}", i, block.x, block.y);
        }
    }
    return true;
}

static bool check_bullets(const GameState& game, char* why, std::size_t why_size) {
    for (int i = 0; i < bullet_count; ++i) {
        if (game.bullets[i].id != 1 || game.bullets[i].speed != 10) {
            return fail_with(why, why_size, "bullet %d: a fixed field changed", i);
        }
    }
    return true;
}

bool check_loop_values(const GameState& game, char* why, std::size_t why_size) {
    int flags = 0;
    int flagged = -1;
    for (int m = 0; m < weapon_mode_count; ++m) {
        if (weapons[m]) {
            ++flags;
            flagged = m;
        }
    }
    if (flags != 1 || flagged != game.weapon) {
        return fail_with(why, why_size, "weapons {%d %d %d %d} with weapon %d", weapons[0],
                         weapons[1], weapons[2], weapons[3], game.weapon);
    }
    if (game.bg_y < 0 || game.bg_y > window_h - bg_scroll_px || game.bg_y % 2 != 0) {
        return fail_with(why, why_size, "bg_y is %d", game.bg_y);
    }
    // The count restarts at 0 with the hit and the pass that brings it to
    // 120 ends the period, so between passes it is at most 119.
    if (ship_hit && (hit_period_count < 0 || hit_period_count >= hit_period_events)) {
        return fail_with(why, why_size, "post-hit period with hit_period_count %d",
                         hit_period_count);
    }
    const Ship& ship = game.ship;
    if (ship.id != 0 || ship.speed != 7 || ship.boundx != 45 || ship.boundy != 30 ||
        ship.score != 0 || !ship.visible) {
        return fail_with(why, why_size, "ship: a fixed field changed");
    }
    return check_bullets(game, why, why_size);
}

bool check_state(const GameState& game, char* why, std::size_t why_size) {
    return check_loop_values(game, why, why_size) && check_rows(game, why, why_size) &&
           check_comets(game, why, why_size) && check_blocks(game, why, why_size);
}

// --- Comparing two states ------------------------------------------------------

static bool same_list(const PointList& a, const PointList& b) {
    return std::memcmp(&a, &b, sizeof a) == 0 || a == b;
}

bool same_game(const GameState& a, const GameState& b, char* why, std::size_t why_size) {
    if (a.done != b.done || a.redraw != b.redraw || a.weapon != b.weapon || a.bg_y != b.bg_y) {
        return fail_with(why, why_size, "loop fields differ");
    }
    if (std::memcmp(a.tab, b.tab, sizeof a.tab) != 0) {
        return fail_with(why, why_size, "tab differs");
    }
    const Ship& s = a.ship;
    const Ship& t = b.ship;
    if (s.id != t.id || s.x != t.x || s.y != t.y || s.lives != t.lives || s.speed != t.speed ||
        s.boundx != t.boundx || s.boundy != t.boundy || s.score != t.score ||
        s.visible != t.visible) {
        return fail_with(why, why_size, "ship differs: {%d, %d} %d lives vs {%d, %d} %d lives", s.x,
                         s.y, s.lives, t.x, t.y, t.lives);
    }
    // Equal bytes mean equal fields; only when the bytes differ are the
    // fields compared one by one (padding may differ where fields do not).
    const bool same_bullets = std::memcmp(a.bullets, b.bullets, sizeof a.bullets) == 0;
    for (int i = 0; !same_bullets && i < bullet_count; ++i) {
        const Bullet& p = a.bullets[i];
        const Bullet& q = b.bullets[i];
        if (p.id != q.id || p.x != q.x || p.x0 != q.x0 || p.y != q.y || p.live != q.live ||
            p.speed != q.speed) {
            return fail_with(why, why_size, "bullet %d differs", i);
        }
    }
    const bool same_comets = std::memcmp(a.comets, b.comets, sizeof a.comets) == 0;
    for (int i = 0; !same_comets && i < comet_count; ++i) {
        const Comet& p = a.comets[i];
        const Comet& q = b.comets[i];
        if (p.id != q.id || p.x != q.x || p.y != q.y || p.live != q.live || p.speed != q.speed ||
            p.reserved != q.reserved || p.boundx != q.boundx || p.boundy != q.boundy ||
            p.landed != q.landed) {
            return fail_with(why, why_size,
                             "comet %d differs: {%d, %d} live %d vs {%d, %d} live %d", i, p.x, p.y,
                             p.live, q.x, q.y, q.live);
        }
    }
    const bool same_blocks = std::memcmp(a.block, b.block, sizeof a.block) == 0;
    for (int i = 0; !same_blocks && i < block_count; ++i) {
        const Block& p = a.block[i];
        const Block& q = b.block[i];
        if (p.x != q.x || p.y != q.y || p.active != q.active || p.resting != q.resting ||
            p.registered != q.registered || p.boundx != q.boundx || p.boundy != q.boundy) {
            return fail_with(why, why_size,
                             "block %d differs: {%d, %d} a%d r%d g%d vs {%d, %d} a%d r%d g%d", i,
                             p.x, p.y, p.active, p.resting, p.registered, q.x, q.y, q.active,
                             q.resting, q.registered);
        }
    }
    for (int r = 0; r < grid_rows; ++r) {
        if (!same_list(a.linie[r], b.linie[r])) {
            return fail_with(why, why_size, "linie[%d] differs", r);
        }
        if (!same_list(a.liniab[r], b.liniab[r])) {
            return fail_with(why, why_size, "liniab[%d] differs", r);
        }
        if (!same_list(a.liniaf[r], b.liniaf[r])) {
            return fail_with(why, why_size, "liniaf[%d] differs", r);
        }
        if (!same_list(a.opad[r].points, b.opad[r].points) || a.opad[r].solid != b.opad[r].solid) {
            return fail_with(why, why_size, "opad[%d] differs", r);
        }
    }
    return true;
}

// --- The replay ----------------------------------------------------------------

StepFunctions game_steps() {
    return StepFunctions{spawn_comets, land_comets, drop_blocks};
}

// What one replayed pass did, step by step.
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

static int live_bullets(const GameState& g) {
    int n = 0;
    for (const Bullet& b : g.bullets) {
        n += b.live ? 1 : 0;
    }
    return n;
}

static int live_comets(const GameState& g) {
    int n = 0;
    for (const Comet& c : g.comets) {
        n += c.live ? 1 : 0;
    }
    return n;
}

// Lives are counted down with wraparound; the drop between two readings.
static int lives_drop(int before, int after) {
    return wrapping_add(before, -after);
}

static void fire(GameState& g, int count, PassFigures& f) {
    const int before = live_bullets(g);
    fire_bullet(g.bullets, count, g.ship);
    f.fired += live_bullets(g) - before;
}

// The tick, one step after the other, in the order the game defines.
static void replay_tick(GameState& g, const StepFunctions& steps, PassFigures& f) {
    move_bullets_for_weapon(g.bullets, bullet_count);

    int live = live_comets(g);
    steps.spawn(g.comets, comet_count);
    f.placed = live_comets(g) - live;
    move_comets(g.comets, comet_count);

    live = live_comets(g);
    collide_bullets_comets(g.bullets, bullet_count, g.comets, comet_count);
    f.shot = live - live_comets(g);

    int lives = g.ship.lives;
    collide_comets_ship(g.comets, comet_count, g.ship);
    f.lives_comets = lives_drop(lives, g.ship.lives);

    bool was_active[block_count];
    for (int i = 0; i < block_count; ++i) {
        was_active[i] = g.block[i].active;
    }
    steps.land(g.block, block_count, g.comets, comet_count);
    for (int i = 0; i < block_count; ++i) {
        f.landed += (!was_active[i] && g.block[i].active) ? 1 : 0;
    }

    register_blocks(g.block, block_count, g.tab, g.liniab, g.liniaf);
    for (int r = 0; r < grid_rows; ++r) {
        f.cleared += (g.liniab[r] == g.linie[r]) ? 1 : 0;
    }
    clear_full_rows(g.block, block_count, g.linie, g.liniab, g.liniaf, g.opad);

    bool was_resting[block_count];
    for (int i = 0; i < block_count; ++i) {
        was_resting[i] = g.block[i].active && g.block[i].resting;
    }
    steps.drop(g.block, block_count, g.opad, g.liniab, g.tab);
    for (int i = 0; i < block_count; ++i) {
        f.started_falling += (was_resting[i] && !g.block[i].resting) ? 1 : 0;
    }

    lives = g.ship.lives;
    collide_blocks_ship(g.block, block_count, g.liniab, g.liniaf, g.tab, g.ship);
    f.lives_blocks = lives_drop(lives, g.ship.lives);
}

// One loop pass, in the order the game defines.
static void replay_pass(GameState& g, const StepFunctions& steps, PassFigures& f) {
    const ALLEGRO_EVENT& ev = g.ev;
    hit_period_count = wrapping_add(hit_period_count, 1);
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        g.redraw = true;
        g.bg_y += bg_scroll_px;
        if (g.bg_y >= window_h) {
            g.bg_y = 0;
        }
    }
    if (ev.type == ALLEGRO_EVENT_MOUSE_BUTTON_DOWN) {
        if (ev.mouse.button == 1 && weapons[0]) {
            fire(g, mode0_bullet_count, f);
        } else if (ev.mouse.button == 2) {
            cycle_weapon(g.weapon);
            f.weapon_changed = true;
        } else if (ev.mouse.button == 3) {
            slow_comets = !slow_comets;
            f.slow_toggled = true;
        }
    } else if (ev.type == ALLEGRO_EVENT_MOUSE_AXES) {
        g.ship.x = ev.mouse.x;
        g.ship.y = ev.mouse.y;
    }
    if ((g.state.buttons & 1) && (weapons[1] || weapons[2] || weapons[3])) {
        fire(g, bullet_count, f);
    }
    if (ev.type == ALLEGRO_EVENT_TIMER) {
        g.redraw = true;
        replay_tick(g, steps, f);
    } else if (ev.type == ALLEGRO_EVENT_DISPLAY_CLOSE) {
        g.done = true;
    }
    update_hit_period();
}

// --- The simulator -------------------------------------------------------------

SimValues sim_values() {
    return SimValues{play_values(), comet_random_state()};
}

void set_sim_values(const SimValues& values) {
    set_play_values(values.play);
    set_comet_random_state(values.random_state);
}

void sim_start(Sim& sim, std::uint64_t seed, bool reference) {
    sim.game = GameState{};
    sim.replay = GameState{};
    sim.steps = reference ? reference_steps() : game_steps();
    sim.counts = SimCounts{};
    sim.seed = seed;
    sim.failed = false;
    sim.fail_tick = 0;
    sim.fail_pass = 0;
    sim.why[0] = '\0';
    sim.trace = open_trace_tap(sim.tap, sim.trace_buffer, sizeof sim.trace_buffer);
    sim.replay_trace = open_trace_tap(sim.replay_tap, sim.replay_buffer, sizeof sim.replay_buffer);
    sim.saved = process_values();
    set_process_values({start_play_values, sim.trace, sim_comet_random});
    seed_comet_random(seed * 0x2545f4914f6cdd1dULL + 0x1234567ULL);
    init_game(sim.game);
    if (sim.trace == nullptr || sim.replay_trace == nullptr) {
        sim.failed = true;
        std::snprintf(sim.why, sizeof sim.why, "could not open the trace tap");
    }
}

void sim_stop(Sim& sim) {
    set_process_values(sim.saved);
    if (sim.trace != nullptr) {
        std::fclose(sim.trace);
        sim.trace = nullptr;
    }
    if (sim.replay_trace != nullptr) {
        std::fclose(sim.replay_trace);
        sim.replay_trace = nullptr;
    }
}

void take_snapshot(const GameState& game, SimSnapshot& out) {
    out.game = game;
    out.values = sim_values();
}

void restore_snapshot(const SimSnapshot& snapshot, GameState& game) {
    game = snapshot.game;
    set_sim_values(snapshot.values);
}

void sim_start_at(Sim& sim, const SimSnapshot& snapshot, std::uint64_t seed, bool reference) {
    sim_start(sim, seed, reference);
    sim.game = snapshot.game;
    set_play_values(snapshot.values.play);
}

static bool violation(Sim& sim, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(sim.why, sizeof sim.why, format, args);
    va_end(args);
    sim.failed = true;
    sim.fail_tick = sim.counts.ticks;
    sim.fail_pass = sim.counts.passes;
    return false;
}

static bool check_trace(Sim& sim, bool timer) {
    const TraceTap& tap = sim.tap;
    if (tap.others != 0) {
        return violation(sim, "the trace holds a line that is neither a position nor \"col\"");
    }
    if (!timer) {
        if (tap.pass_positions != 0 || tap.pass_cols != 0) {
            return violation(sim, "a pass without a tick wrote %d position and %d col lines",
                             tap.pass_positions, tap.pass_cols);
        }
        return true;
    }
    if (tap.pass_positions != 1 || tap.pass_cols > 1 || tap.col_before_position) {
        return violation(sim, "a tick wrote %d position and %d col lines%s", tap.pass_positions,
                         tap.pass_cols, tap.col_before_position ? ", col first" : "");
    }
    if (tap.last_x != sim.game.ship.x || tap.last_y != sim.game.ship.y) {
        return violation(sim, "the tick wrote %d:%d with the ship at %d:%d", tap.last_x, tap.last_y,
                         sim.game.ship.x, sim.game.ship.y);
    }
    const TraceTap& other = sim.replay_tap;
    if (other.pass_positions != tap.pass_positions || other.pass_cols != tap.pass_cols ||
        other.last_x != tap.last_x || other.last_y != tap.last_y) {
        return violation(sim, "the replayed tick wrote a different trace");
    }
    return true;
}

bool sim_pass(Sim& sim, const ALLEGRO_EVENT& ev, const ALLEGRO_MOUSE_STATE& state,
              bool queue_empty_after) {
    if (sim.failed) {
        return false;
    }
    const bool timer = ev.type == ALLEGRO_EVENT_TIMER;
    ++sim.counts.passes;
    if (timer) {
        ++sim.counts.ticks;
    }
    sim.game.ev = ev;
    sim.game.state = state;
    sim.replay = sim.game;
    const SimValues before = sim_values();
    const int lives_before = sim.game.ship.lives;

    reset_pass(sim.tap);
    trace_file = sim.trace;
    handle_event(sim.game);
    std::fflush(sim.trace);
    const SimValues after = sim_values();

    set_sim_values(before);
    reset_pass(sim.replay_tap);
    trace_file = sim.replay_trace;
    PassFigures f{};
    replay_pass(sim.replay, sim.steps, f);
    std::fflush(sim.replay_trace);
    trace_file = sim.trace;
    const SimValues replayed = sim_values();
    set_sim_values(after);

    char why[200];
    if (after != replayed) {
        return violation(sim, "the pass and its replay leave different game-wide values");
    }
    if (!same_game(sim.game, sim.replay, why, sizeof why)) {
        return violation(sim, "the pass and its replay differ: %s", why);
    }
    if (!check_trace(sim, timer)) {
        return false;
    }
    // Passes without a tick leave the comets, the blocks and the rows as they
    // were (the comparison with the replay shows it): they need only the
    // cheaper checks.
    if (!(timer ? check_state(sim.game, why, sizeof why)
                : check_loop_values(sim.game, why, sizeof why))) {
        return violation(sim, "%s", why);
    }
    // Every life lost to a comet wrote one "col"; the rest went to blocks.
    if (sim.tap.pass_cols != f.lives_comets) {
        return violation(sim, "%d col lines for %d lives lost to comets", sim.tap.pass_cols,
                         f.lives_comets);
    }
    if (lives_drop(lives_before, sim.game.ship.lives) != f.lives_comets + f.lives_blocks) {
        return violation(sim, "lives fell by %d: %d to comets and %d to blocks",
                         lives_drop(lives_before, sim.game.ship.lives), f.lives_comets,
                         f.lives_blocks);
    }
    if (timer && !sim.game.redraw) {
        return violation(sim, "a tick left no frame due");
    }
    if (queue_empty_after && sim.game.redraw) {
        sim.game.redraw = false; // the frame the loop would draw now
    }

    SimCounts& c = sim.counts;
    c.bullets_fired += f.fired;
    c.comets_placed += f.placed;
    c.comets_shot += f.shot;
    c.lives_lost_comets += f.lives_comets;
    c.comets_landed += f.landed;
    c.rows_cleared += f.cleared;
    c.blocks_started_falling += f.started_falling;
    c.lives_lost_blocks += f.lives_blocks;
    c.weapon_changes += f.weapon_changed ? 1 : 0;
    c.slow_toggles += f.slow_toggled ? 1 : 0;
    int alive = 0;
    int falling = 0;
    for (const Block& b : sim.game.block) {
        alive += b.active ? 1 : 0;
        falling += (b.active && !b.resting) ? 1 : 0;
    }
    c.blocks_alive = alive;
    c.max_blocks_alive = alive > c.max_blocks_alive ? alive : c.max_blocks_alive;
    c.max_blocks_falling = falling > c.max_blocks_falling ? falling : c.max_blocks_falling;
    const int live = live_comets(sim.game);
    c.max_comets_live = live > c.max_comets_live ? live : c.max_comets_live;
    return true;
}

// --- Random play ---------------------------------------------------------------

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

static void hunt_event(Player& p, const GameState& game, ALLEGRO_EVENT& ev) {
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
    (void)game;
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
    hunt_event(p, game, ev);
}

// --- Whole runs ------------------------------------------------------------------

SimResult sim_run(std::uint64_t seed, long long ticks, bool reference) {
    Sim* sim = new Sim;
    sim_start(*sim, seed, reference);
    Player player;
    player_start(player, seed);
    ALLEGRO_EVENT ev;
    ALLEGRO_MOUSE_STATE state;
    bool empty = false;
    while (!sim->failed && sim->counts.ticks < ticks) {
        player_next(player, sim->game, ev, state, empty);
        sim_pass(*sim, ev, state, empty);
    }
    SimResult result{};
    result.ok = !sim->failed;
    result.seed = seed;
    result.ticks = sim->counts.ticks;
    result.fail_tick = sim->fail_tick;
    std::snprintf(result.why, sizeof result.why, "%s", sim->why);
    result.counts = sim->counts;
    sim_stop(*sim);
    delete sim;
    return result;
}

void print_counts(std::FILE* out, const SimCounts& c) {
    std::fprintf(out,
                 "ticks %lld, passes %lld, comets placed %lld, shot %lld, landed %lld, "
                 "rows cleared %lld, blocks started falling %lld, lives lost %lld to comets and "
                 "%lld to blocks, bullets fired %lld, weapon changes %lld, slow toggles %lld, "
                 "blocks alive %d (max %d, max falling %d), max live comets %d\n",
                 c.ticks, c.passes, c.comets_placed, c.comets_shot, c.comets_landed, c.rows_cleared,
                 c.blocks_started_falling, c.lives_lost_comets, c.lives_lost_blocks,
                 c.bullets_fired, c.weapon_changes, c.slow_toggles, c.blocks_alive,
                 c.max_blocks_alive, c.max_blocks_falling, c.max_comets_live);
}
