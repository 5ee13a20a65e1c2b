// What the page leaves out of the libraries it links, for paths it never
// takes. The page's link (CMakeLists.txt here) routes Allegro's ways into
// each of them to the functions below instead, so the linker drops the code
// behind them. Should the page ever take one of these paths, it says so on
// the console and stops, rather than do nothing.
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void left_out(const char* what, const char* why) {
    std::fprintf(stderr, "%s: %s\n", what, why);
    std::abort();
}

} // namespace

// The page draws only through WebGL, so Allegro's software rasterizer, which
// draws primitives and transformed bitmaps on memory bitmaps, is left out: a
// quarter of a megabyte of the .wasm.

namespace {
constexpr const char* webgl_only = "the page draws only through WebGL, not on memory bitmaps";
}

extern "C" {

struct ALLEGRO_BITMAP;
struct ALLEGRO_VERTEX;
struct ALLEGRO_VERTEX_DECL;

void __wrap__al_triangle_2d(ALLEGRO_BITMAP*, ALLEGRO_VERTEX*, ALLEGRO_VERTEX*, ALLEGRO_VERTEX*) {
    left_out("_al_triangle_2d", webgl_only);
}

int __wrap__al_draw_prim_soft(ALLEGRO_BITMAP*, const void*, const ALLEGRO_VERTEX_DECL*, int, int,
                              int) {
    left_out("_al_draw_prim_soft", webgl_only);
}

int __wrap__al_draw_prim_indexed_soft(ALLEGRO_BITMAP*, const void*, const ALLEGRO_VERTEX_DECL*,
                                      const int*, int, int) {
    left_out("_al_draw_prim_indexed_soft", webgl_only);
}
}
