#include "checks.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tuple>

// --- Invariants --------------------------------------------------------------

static bool fail_with(char* why, std::size_t why_size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(why, why_size, format, args);
    va_end(args);
    return false;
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

// Row r's fixed tables differ from build_grid's (check_rows saw it): writes
// where into why. Always returns false, for check_rows to return.
static bool describe_changed_fixed_row(const GameState& game, int r, char* why,
                                       std::size_t why_size) {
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
            return describe_changed_fixed_row(game, r, why, why_size);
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
                const int c = column_at(p[0]);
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
        if (comet.id != comet_kind || comet.speed != comet_fall_px || comet.reserved != 0 ||
            comet.boundx != comet_half_extent || comet.boundy != comet_half_extent ||
            comet.landed) {
            return fail_with(why, why_size, "comet %d: a fixed field changed", i);
        }
        if (!comet.live) {
            continue;
        }
        const int c = column_at(comet.x);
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
        if (column_at(block.x) < 0 || block.y % block_fall_px != 0 || block.y <= top_removal_y ||
            block.y > bottom_row_y) {
            return fail_with(why, why_size, "block %d at {%d, %d}", i, block.x, block.y);
        }
        // A block registers its cell when it comes to rest on a row; it is
        // unregistered once it falls on and settles, or goes.
        if (block.resting && block.registered) {
            const int r = row_at(game.tab, block.y);
            if (r < 0 || game.liniab[r].find_x(block.x) < 0) {
                return fail_with(why, why_size,
                                 "block %d at {%d, %d} is registered in no listed cell", i, block.x,
                                 block.y);
            }
        }
    }
    return true;
}

static bool check_bullets(const GameState& game, char* why, std::size_t why_size) {
    for (int i = 0; i < bullet_count; ++i) {
        if (game.bullets[i].id != bullet_kind || game.bullets[i].speed != bullet_speed_px) {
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
    if (ship.id != ship_kind || ship.speed != ship_speed || ship.boundx != ship_half_width ||
        ship.boundy != ship_boundy || ship.score != 0 || !ship.visible) {
        return fail_with(why, why_size, "ship: a fixed field changed");
    }
    return check_bullets(game, why, why_size);
}

bool check_board(const GameState& game, char* why, std::size_t why_size) {
    return check_rows(game, why, why_size) && check_blocks(game, why, why_size);
}

bool check_state(const GameState& game, char* why, std::size_t why_size) {
    return check_loop_values(game, why, why_size) && check_rows(game, why, why_size) &&
           check_comets(game, why, why_size) && check_blocks(game, why, why_size);
}

// --- Comparing two states ----------------------------------------------------

// Each record is unpacked below into every one of its fields, by name, in
// order. A field added to a record then stops this file from compiling until
// it is named here too, and so compared, or left out with its reason.

static auto fields(const Ship& s) {
    const auto& [id, x, y, lives, speed, boundx, boundy, score, visible] = s;
    return std::tie(id, x, y, lives, speed, boundx, boundy, score, visible);
}

static auto fields(const Bullet& b) {
    const auto& [id, x, x0, y, live, speed] = b;
    return std::tie(id, x, x0, y, live, speed);
}

static auto fields(const Comet& c) {
    const auto& [id, x, y, live, speed, reserved, boundx, boundy, landed] = c;
    return std::tie(id, x, y, live, speed, reserved, boundx, boundy, landed);
}

static auto fields(const Block& b) {
    const auto& [x, y, active, resting, registered, boundx, boundy] = b;
    return std::tie(x, y, active, resting, registered, boundx, boundy);
}

// The points below a list's count; the slots above it are spare.
static bool same_list(const PointList& a, const PointList& b) {
    const auto& [points, count] = a;
    return std::memcmp(&a, &b, sizeof a) == 0 ||
           std::equal(points, points + count, b.points, b.points + b.count);
}

static bool same_row(const OpadRow& a, const OpadRow& b) {
    const auto& [points, solid] = a;
    return same_list(points, b.points) && solid == b.solid;
}

// Equal bytes mean equal fields; only when the bytes of a pool differ are
// its slots compared field by field (padding may differ where fields do
// not). Returns the first slot that differs, or -1.
template <typename Slot, int count>
static int first_difference(const Slot (&a)[count], const Slot (&b)[count]) {
    if (std::memcmp(a, b, sizeof a) == 0) {
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        if (fields(a[i]) != fields(b[i])) {
            return i;
        }
    }
    return -1;
}

bool same_game(const GameState& a, const GameState& b, char* why, std::size_t why_size) {
    // The library handles (display to ship_image) and the pass's event and
    // mouse state (ev, state) are not the game logic's: they are not compared.
    const auto& [done, redraw, weapon, tab, bg_y, ship, bullets, comets, block, linie, liniab, opad,
                 liniaf, display, event_queue, timer, background, comet_image, ship_image, ev,
                 state] = a;
    if (done != b.done || redraw != b.redraw || weapon != b.weapon || bg_y != b.bg_y) {
        return fail_with(why, why_size, "loop fields differ");
    }
    if (std::memcmp(tab, b.tab, sizeof tab) != 0) {
        return fail_with(why, why_size, "tab differs");
    }
    if (fields(ship) != fields(b.ship)) {
        const Ship& t = b.ship;
        return fail_with(why, why_size, "ship differs: {%d, %d} %d lives vs {%d, %d} %d lives",
                         ship.x, ship.y, ship.lives, t.x, t.y, t.lives);
    }
    if (const int i = first_difference(bullets, b.bullets); i >= 0) {
        return fail_with(why, why_size, "bullet %d differs", i);
    }
    if (const int i = first_difference(comets, b.comets); i >= 0) {
        const Comet& p = comets[i];
        const Comet& q = b.comets[i];
        return fail_with(why, why_size, "comet %d differs: {%d, %d} live %d vs {%d, %d} live %d", i,
                         p.x, p.y, p.live, q.x, q.y, q.live);
    }
    if (const int i = first_difference(block, b.block); i >= 0) {
        const Block& p = block[i];
        const Block& q = b.block[i];
        return fail_with(
            why, why_size, "block %d differs: {%d, %d} a%d r%d g%d vs {%d, %d} a%d r%d g%d", i, p.x,
            p.y, p.active, p.resting, p.registered, q.x, q.y, q.active, q.resting, q.registered);
    }
    for (int r = 0; r < grid_rows; ++r) {
        if (!same_list(linie[r], b.linie[r])) {
            return fail_with(why, why_size, "linie[%d] differs", r);
        }
        if (!same_list(liniab[r], b.liniab[r])) {
            return fail_with(why, why_size, "liniab[%d] differs", r);
        }
        if (!same_list(liniaf[r], b.liniaf[r])) {
            return fail_with(why, why_size, "liniaf[%d] differs", r);
        }
        if (!same_row(opad[r], b.opad[r])) {
            return fail_with(why, why_size, "opad[%d] differs", r);
        }
    }
    return true;
}
