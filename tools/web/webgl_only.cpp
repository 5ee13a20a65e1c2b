// The page draws only through WebGL, so Allegro's software rasterizer, which
// draws primitives and transformed bitmaps on memory bitmaps, is left out of
// it: a quarter of a megabyte of the .wasm, for a path the page never takes.
// The page's link (CMakeLists.txt here) routes Allegro's three ways into it
// to these functions instead, so the linker drops it. Should anything ever
// draw that way in the page, it says so on the console and stops, rather
// than draw nothing.
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void no_software_drawing(const char* what) {
    std::fprintf(stderr, "%s: the page draws only through WebGL, not on memory bitmaps\n", what);
    std::abort();
}

} // namespace

extern "C" {

struct ALLEGRO_BITMAP;
struct ALLEGRO_VERTEX;
struct ALLEGRO_VERTEX_DECL;

void __wrap__al_triangle_2d(ALLEGRO_BITMAP*, ALLEGRO_VERTEX*, ALLEGRO_VERTEX*, ALLEGRO_VERTEX*) {
    no_software_drawing("_al_triangle_2d");
}

int __wrap__al_draw_prim_soft(ALLEGRO_BITMAP*, const void*, const ALLEGRO_VERTEX_DECL*, int, int,
                              int) {
    no_software_drawing("_al_draw_prim_soft");
}

int __wrap__al_draw_prim_indexed_soft(ALLEGRO_BITMAP*, const void*, const ALLEGRO_VERTEX_DECL*,
                                      const int*, int, int) {
    no_software_drawing("_al_draw_prim_indexed_soft");
}
}
