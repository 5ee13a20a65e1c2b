// What the page leaves out of the libraries it links, for paths it never
// takes. The page's link (CMakeLists.txt here) routes Allegro's ways into
// each of them to the functions below instead, so the linker drops the code
// behind them. Should the page ever take one of these paths, it says so on
// the console and stops, rather than do nothing; the two functions that do
// otherwise say why.
#include <SDL2/SDL.h>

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

// SDL is built without sound, joysticks and game controllers, and sensors
// (tools/web/deps.sh), which the game never uses.

namespace {
constexpr const char* no_joysticks = "the page has no joysticks (SDL is built without them)";
}

extern "C" {

// Allegro's SDL back end asks SDL for every part it has but force feedback,
// and SDL fails the whole request when it lacks one; the page asks for the
// parts it is built with.
int __real_SDL_Init(Uint32 flags);

int __wrap_SDL_Init(Uint32 flags) {
    return __real_SDL_Init(
        flags & ~(SDL_INIT_AUDIO | SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR));
}

// Allegro's joystick driver, which al_install_joystick asks the back end for.
struct ALLEGRO_JOYSTICK_DRIVER;

ALLEGRO_JOYSTICK_DRIVER* __wrap__al_sdl_joystick_driver() {
    left_out("_al_sdl_joystick_driver", no_joysticks);
}

// What Allegro's event pump does with SDL's joystick events, of which an SDL
// without joysticks has none: nothing, as for any other event it ignores.
void __wrap__al_sdl_joystick_event(SDL_Event*) {}
}

// Allegro's image add-on registers loaders of BMP, PCX, TGA and DDS beside
// PNG's, and savers of all of them but DDS; the page only ever loads its
// three PNGs. The other formats' loaders and every saver are left out, and
// with the PNG saver libpng's writer and zlib's deflate. The formats'
// identifiers stay: al_load_bitmap asks each of them whether a file is its
// format, PNGs too, and they only read a file's first bytes.

namespace {

[[noreturn]] void png_only(const char* what) {
    left_out(what, "the page loads only PNG images");
}

[[noreturn]] void no_saving(const char* what) {
    left_out(what, "the page saves no images");
}

} // namespace

extern "C" {

struct ALLEGRO_FILE;

ALLEGRO_BITMAP* __wrap__al_load_bmp(const char*, int) {
    png_only("_al_load_bmp");
}
ALLEGRO_BITMAP* __wrap__al_load_bmp_f(ALLEGRO_FILE*, int) {
    png_only("_al_load_bmp_f");
}
ALLEGRO_BITMAP* __wrap__al_load_pcx(const char*, int) {
    png_only("_al_load_pcx");
}
ALLEGRO_BITMAP* __wrap__al_load_pcx_f(ALLEGRO_FILE*, int) {
    png_only("_al_load_pcx_f");
}
ALLEGRO_BITMAP* __wrap__al_load_tga(const char*, int) {
    png_only("_al_load_tga");
}
ALLEGRO_BITMAP* __wrap__al_load_tga_f(ALLEGRO_FILE*, int) {
    png_only("_al_load_tga_f");
}
ALLEGRO_BITMAP* __wrap__al_load_dds(const char*, int) {
    png_only("_al_load_dds");
}
ALLEGRO_BITMAP* __wrap__al_load_dds_f(ALLEGRO_FILE*, int) {
    png_only("_al_load_dds_f");
}

bool __wrap__al_save_bmp(const char*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_bmp");
}
bool __wrap__al_save_bmp_f(ALLEGRO_FILE*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_bmp_f");
}
bool __wrap__al_save_pcx(const char*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_pcx");
}
bool __wrap__al_save_pcx_f(ALLEGRO_FILE*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_pcx_f");
}
bool __wrap__al_save_tga(const char*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_tga");
}
bool __wrap__al_save_tga_f(ALLEGRO_FILE*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_tga_f");
}
bool __wrap__al_save_png(const char*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_png");
}
bool __wrap__al_save_png_f(ALLEGRO_FILE*, ALLEGRO_BITMAP*) {
    no_saving("_al_save_png_f");
}
}
