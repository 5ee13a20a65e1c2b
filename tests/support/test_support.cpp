/*
 * Puts the game into a known state for tests and reads back what it traced or drew. The state is
 * partly process-wide (random source, weapon flags, trace stream), so GameTest saves those values
 * before each test and writes them back after it. DrawingTest wraps its own set-up and tear-down
 * around GameTest's and adds a memory bitmap as drawing target, which the pixel checks then scan.
 * Helpers that place comets, bullets and blocks write straight into the slots and leave the other
 * slots and the row lists alone.
 */
#include "support/test_support.hpp"

#include <algorithm>
#include <allegro5/allegro_primitives.h>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace {
std::vector<int> scripted;
std::size_t next_scripted = 0;

int scripted_value() {
    // Running past the script is a test bug: fail loudly rather than guess.
    if (next_scripted >= scripted.size()) {
        ADD_FAILURE() << "random script exhausted after " << scripted.size() << " values";
        // ADD_FAILURE records the failure but does not stop the test, so the caller still needs a
        // value.
        return 0;
    }
    return scripted[next_scripted++];
}
} // namespace

void script_random(std::vector<int> values) {
    // A new script replaces the old one and starts from its first value. After {3, 5} the calls
    // give 3, then 5, then a failure and 0.
    scripted = std::move(values);
    next_scripted = 0;
    comet_random = scripted_value;
}

ALLEGRO_EVENT mouse_event(ALLEGRO_EVENT_TYPE type, int x, int y, unsigned button) {
    ALLEGRO_EVENT ev = event_of(type);
    ev.mouse.x = x;
    ev.mouse.y = y;
    ev.mouse.button = button;
    return ev;
}

void fly(Comet& comet, int x, int y) {
    comet.x = x;
    comet.y = y;
    comet.live = true;
}

void shoot(Bullet& bullet, int x, int y) {
    bullet.x = x;
    bullet.y = y;
    bullet.live = true;
}

void put_block(Block& block, int x, int y, bool resting, bool registered) {
    block.active = true;
    block.x = x;
    block.y = y;
    block.resting = resting;
    block.registered = registered;
}

void list_occupied(GameState& game, int x, int y) {
    const int r = row_at(game.tab, y);
    // A failed ASSERT returns from this helper only: the caller runs on, with both lists
    // unchanged.
    ASSERT_GE(r, 0) << "y " << y << " is between rows";
    PointList& open = game.liniaf[r];
    const Point cell{x, y};
    const auto it = std::find(open.begin(), open.end(), cell);
    ASSERT_NE(it, open.end()) << "cell {" << x << ", " << y << "} is not listed as free";
    // The list erases by index, so the iterator is turned into its distance from the start.
    open.erase(static_cast<int>(it - open.begin()));
    game.liniab[r].push_back(cell);
    game.liniab[r].sort();
}

void set_weapon_mode(GameState& game, int mode) {
    game.weapon = mode;
    // Rewrites every flag, so the mode that was in force before is switched off.
    for (int m = 0; m < weapon_mode_count; ++m) {
        weapons[m] = m == mode;
    }
}

void park_comets(GameState& game) {
    for (Comet& comet : game.comets) {
        comet.x = iksy[0];
        comet.y = 1'000'000;
        comet.live = true;
    }
    // This replaces a script set earlier by script_random; a test that needs both must park the
    // comets first.
    comet_random = [] { return 0; };
}

void GameTest::SetUp() {
    // The order matters: save before overwriting, and set the start values before init_game runs
    // under them.
    saved_ = process_values();
    set_process_values(start_process_values());
    init_game(game);
}

void GameTest::TearDown() {
    set_process_values(saved_);
}

TraceCapture::TraceCapture() : file_(std::tmpfile()), previous_(trace_file) {
    trace_file = file_;
}

TraceCapture::~TraceCapture() {
    // Redirect the trace before closing, so that trace_file does not point at a closed stream.
    trace_file = previous_;
    std::fclose(file_);
}

std::string TraceCapture::text() {
    std::fflush(file_);
    // The position is the length written so far, because writing leaves it at the end and the seek
    // below returns it there after each read.
    const long end = std::ftell(file_);
    std::string out(static_cast<std::size_t>(end), '\0');
    std::rewind(file_);
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    out.resize(got);
    // C requires a repositioning between reading and writing on one stream; going to the end also
    // makes later trace output append.
    std::fseek(file_, 0, SEEK_END);
    return out;
}

void DrawingTest::SetUpTestSuite() {
    ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, std::atexit));
    ASSERT_TRUE(al_init_primitives_addon());
}

void DrawingTest::SetUp() {
    GameTest::SetUp();
    // Must precede every al_create_bitmap, here and in solid_bitmap: memory bitmaps need no
    // display.
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    target = al_create_bitmap(window_w, window_h);
    ASSERT_NE(target, nullptr);
    al_set_target_bitmap(target);
    al_clear_to_color(al_map_rgb(0, 0, 0));
}

void DrawingTest::TearDown() {
    // Lets go of the target first, so no destroyed bitmap stays the current one.
    al_set_target_bitmap(nullptr);
    for (ALLEGRO_BITMAP* bitmap : made_) {
        al_destroy_bitmap(bitmap);
    }
    made_.clear();
    al_destroy_bitmap(target);
    GameTest::TearDown();
}

std::array<unsigned char, 4> DrawingTest::pixel(int x, int y) const {
    std::array<unsigned char, 4> rgba{};
    al_unmap_rgba(al_get_pixel(target, x, y), &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    return rgba;
}

ALLEGRO_BITMAP* DrawingTest::solid_bitmap(int w, int h, ALLEGRO_COLOR colour) {
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(w, h);
    // Filling needs the new bitmap as target; the old target is put back so a test can call this
    // in the middle of drawing.
    ALLEGRO_BITMAP* previous = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    al_clear_to_color(colour);
    al_set_target_bitmap(previous);
    made_.push_back(bitmap);
    return bitmap;
}

Rgb DrawingTest::rgb(int x, int y) const {
    Rgb out{};
    al_unmap_rgb(al_get_pixel(target, x, y), &out[0], &out[1], &out[2]);
    return out;
}

DrawingTest::Extent DrawingTest::extent(Rgb colour) const {
    // The box starts inside out, so the first match sets all four sides: a lone pixel at (5, 7)
    // gives (5,7)-(5,7) x1.
    Extent box{window_w, window_h, -1, -1, 0};
    for (int y = 0; y < al_get_bitmap_height(target); ++y) {
        for (int x = 0; x < al_get_bitmap_width(target); ++x) {
            if (rgb(x, y) == colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x);
                box.bottom = std::max(box.bottom, y);
                ++box.count;
            }
        }
    }
    if (box.count == 0) {
        box = Extent{0, 0, 0, 0, 0};
    }
    return box;
}

std::string DrawingTest::disc_mismatches(float cx, float cy, float radius, Rgb colour,
                                         std::optional<Rgb> around) const {
    std::ostringstream inside_wrong;
    std::ostringstream outside_wrong;
    int inside = 0;
    int holes = 0;
    // With radius 10 and centre (50, 50) the scan runs from 38 to 62. Pixel (59, 50) has its
    // centre 9.51 away and counts as inside (below 9.75); (60, 50) is 10.51 away and counts as
    // outside (above 10.25). Distances between the two limits are not judged.
    const int reach = static_cast<int>(std::ceil(radius)) + 2;
    for (int y = static_cast<int>(cy) - reach; y <= static_cast<int>(cy) + reach; ++y) {
        for (int x = static_cast<int>(cx) - reach; x <= static_cast<int>(cx) + reach; ++x) {
            if (x < 0 || y < 0 || x >= al_get_bitmap_width(target) ||
                y >= al_get_bitmap_height(target)) {
                continue;
            }
            // Pixel (x, y) covers the square from (x, y) to (x + 1, y + 1).
            const float d =
                std::hypot(static_cast<float>(x) + 0.5f - cx, static_cast<float>(y) + 0.5f - cy);
            const Rgb seen = rgb(x, y);
            if (d < radius - 0.25f) {
                ++inside;
                if (seen != colour) {
                    ++holes;
                    inside_wrong << " (" << x << "," << y << ") inside is " << seen << ";";
                }
            } else if (around && d > radius + 0.25f && seen != *around) {
                outside_wrong << " (" << x << "," << y << ") outside is " << seen << ";";
            }
        }
    }
    // On memory bitmaps the library fills a circle as a fan of triangles and
    // can leave a pixel out on the seams between them; a disc with no more
    // than a quarter of such holes is still the right disc.
    std::string out = outside_wrong.str();
    // Of 40 inside pixels, 10 holes pass and 11 are reported. Mismatches outside get no such
    // allowance.
    if (holes * 4 > inside) {
        out += inside_wrong.str();
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Rgb& rgb) {
    // Without the conversion to int the stream would print the bytes as characters.
    return out << "(" << int{rgb[0]} << ", " << int{rgb[1]} << ", " << int{rgb[2]} << ")";
}
