#include "support/test_support.hpp"

#include <allegro5/allegro_primitives.h>
#include <cstdlib>

void reset_globals()
{
    weapons[0] = true;
    weapons[1] = weapons[2] = weapons[3] = false;
    ship_hit = false;
    hit_period_count = 0;
    slow_comets = false;
    comet_random = std::rand;
    trace_file = stdout;
}

namespace {
std::vector<int> scripted;
std::size_t next_scripted = 0;

int scripted_value()
{
    // Running past the script is a test bug: fail loudly rather than guess.
    if (next_scripted >= scripted.size()) {
        ADD_FAILURE() << "random script exhausted after " << scripted.size() << " values";
        return 0;
    }
    return scripted[next_scripted++];
}
} // namespace

void script_random(std::vector<int> values)
{
    scripted = std::move(values);
    next_scripted = 0;
    comet_random = scripted_value;
}

void GameTest::SetUp()
{
    reset_globals();
    init_game(game);
}

void GameTest::TearDown() { reset_globals(); }

TraceCapture::TraceCapture() : file_(std::tmpfile()), previous_(trace_file)
{
    trace_file = file_;
}

TraceCapture::~TraceCapture()
{
    trace_file = previous_;
    std::fclose(file_);
}

std::string TraceCapture::text()
{
    std::fflush(file_);
    const long end = std::ftell(file_);
    std::string out(static_cast<std::size_t>(end), '\0');
    std::rewind(file_);
    const std::size_t got = std::fread(out.data(), 1, out.size(), file_);
    out.resize(got);
    std::fseek(file_, 0, SEEK_END);
    return out;
}

void DrawingTest::SetUpTestSuite()
{
    ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, std::atexit));
    ASSERT_TRUE(al_init_primitives_addon());
}

void DrawingTest::SetUp()
{
    GameTest::SetUp();
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    target = al_create_bitmap(window_w, window_h);
    ASSERT_NE(target, nullptr);
    al_set_target_bitmap(target);
    al_clear_to_color(al_map_rgb(0, 0, 0));
}

void DrawingTest::TearDown()
{
    al_set_target_bitmap(nullptr);
    for (ALLEGRO_BITMAP* bitmap : made_) {
        al_destroy_bitmap(bitmap);
    }
    made_.clear();
    al_destroy_bitmap(target);
    GameTest::TearDown();
}

std::array<unsigned char, 4> DrawingTest::pixel(int x, int y) const
{
    std::array<unsigned char, 4> rgba{};
    al_unmap_rgba(al_get_pixel(target, x, y), &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    return rgba;
}

ALLEGRO_BITMAP* DrawingTest::solid_bitmap(int w, int h, ALLEGRO_COLOR colour)
{
    ALLEGRO_BITMAP* bitmap = al_create_bitmap(w, h);
    ALLEGRO_BITMAP* previous = al_get_target_bitmap();
    al_set_target_bitmap(bitmap);
    al_clear_to_color(colour);
    al_set_target_bitmap(previous);
    made_.push_back(bitmap);
    return bitmap;
}
