// make_assets: draws Cometfall's images procedurally and saves them as PNG.
//
//   make_assets [OUTDIR]                       write bg2.png, comet2.png, ship3.png,
//                                              cometfall.png and the page's icons (web/) into
//                                              OUTDIR (default "assets")
//   make_assets --check DIR                    compare the images in DIR (as written above)
//                                              with what this tool draws, pixel by pixel
//   make_assets --check-seam BG.png [OUT.png]  compare the bottom and top rows of a scrolling
//                                              background; optionally write two stacked copies
//
// images.hpp tells which file does what.

#include "canvas.hpp"
#include "images.hpp"
#include "palette.hpp"
#include "png.hpp"
#include "seam.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr, "usage: make_assets [OUTDIR] | make_assets --check DIR | make_assets "
                         "--check-seam BG.png [OUT.png]\n");
    return 1;
}

// One file the tool writes: its name under OUTDIR, what draws it, and the size of its palette
// (0 for truecolour). The sky and the page's icons are saved with a palette, which makes them
// a fraction of their truecolour size; the game's sprites and the desktop icon keep every
// colour.
struct Output {
    const char* name;
    Canvas (*make)();
    int colours;
};

const std::array<Output, 7> outputs = {{
    {"bg2.png", make_background, 256},
    {"comet2.png", make_comet, 0},
    {"ship3.png", make_ship, 0},
    {"cometfall.png", [] { return make_icon(128, IconShape::framed); }, 0},
    // The page's icons (its manifest and the iPhone's home screen).
    {"web/icon-192.png", [] { return make_icon(192, IconShape::framed); }, 256},
    {"web/icon-512.png", [] { return make_icon(512, IconShape::framed); }, 256},
    {"web/icon-maskable-512.png", [] { return make_icon(512, IconShape::maskable); }, 256},
}};

// The pixels of a file, exactly as saved.
Image8 draw(const Output& o) {
    Image8 img = o.make().to_8bit();
    if (o.colours > 0) {
        quantise(img, o.colours);
    }
    return img;
}

int write_all(const std::filesystem::path& out_dir) {
    std::error_code ec;
    std::filesystem::create_directories(out_dir / "web", ec);
    if (ec) {
        std::fprintf(stderr, "make_assets: cannot create %s: %s\n", out_dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }
    for (const Output& o : outputs) {
        const std::string path = (out_dir / o.name).string();
        const Image8 img = draw(o);
        if (!(o.colours > 0 ? save_palette_png(path, img) : save_truecolour_png(path, img))) {
            std::fprintf(stderr, "make_assets: cannot save %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}

// Compares one file, decoded by Allegro as the game loads it (alpha left straight), with the
// drawn pixels; says what differs.
bool same_pixels(const std::string& path, const Image8& drawn) {
    ALLEGRO_BITMAP* bmp = al_load_bitmap_flags(path.c_str(), ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    if (!bmp) {
        std::fprintf(stderr, "make_assets: cannot load %s\n", path.c_str());
        return false;
    }
    const int w = al_get_bitmap_width(bmp), h = al_get_bitmap_height(bmp);
    bool same = w == drawn.w && h == drawn.h;
    if (!same) {
        std::fprintf(stderr, "make_assets: %s is %dx%d, drawn %dx%d\n", path.c_str(), w, h, drawn.w,
                     drawn.h);
    }
    long differing = 0;
    for (int y = 0; same && y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            unsigned char f[4];
            al_unmap_rgba(al_get_pixel(bmp, x, y), &f[0], &f[1], &f[2], &f[3]);
            const std::uint8_t* d = &drawn.rgba[static_cast<std::size_t>(y * w + x) * 4];
            if (std::memcmp(f, d, 4) != 0 && differing++ == 0) {
                std::fprintf(stderr,
                             "make_assets: %s: pixel (%d, %d) is %d,%d,%d,%d, drawn %d,%d,%d,%d\n",
                             path.c_str(), x, y, f[0], f[1], f[2], f[3], d[0], d[1], d[2], d[3]);
            }
        }
    }
    if (differing > 0) {
        std::fprintf(stderr, "make_assets: %s: %ld pixels differ\n", path.c_str(), differing);
        same = false;
    }
    al_destroy_bitmap(bmp);
    return same;
}

// Whether every file in dir holds exactly the pixels this tool draws. Pixels, not bytes: the
// file's bytes also depend on the versions of zlib and Allegro's PNG saver.
int check_all(const std::filesystem::path& dir) {
    int differing = 0;
    for (const Output& o : outputs) {
        const std::string path = (dir / o.name).string();
        if (same_pixels(path, draw(o))) {
            std::printf("%s: as drawn\n", path.c_str());
        } else {
            std::fprintf(stderr, "make_assets: %s is not what make_assets draws\n", path.c_str());
            ++differing;
        }
    }
    if (differing > 0) {
        std::fprintf(stderr,
                     "make_assets: %d of %zu images differ; draw them anew with `make_assets "
                     "%s` (built as build/<dir>/tools/make_assets) and commit them\n",
                     differing, outputs.size(), dir.string().c_str());
        return 2;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!al_install_system(ALLEGRO_VERSION_INT, atexit)) {
        std::fprintf(stderr, "make_assets: cannot initialise Allegro\n");
        return 1;
    }
    if (!al_init_image_addon() || !al_init_primitives_addon()) {
        std::fprintf(stderr, "make_assets: cannot initialise the Allegro add-ons\n");
        return 1;
    }
    al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
    al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);

    if (argc > 1 && std::strcmp(argv[1], "--check-seam") == 0) {
        if (argc < 3 || argc > 4) {
            return usage();
        }
        return check_seam(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    if (argc > 1 && std::strcmp(argv[1], "--check") == 0) {
        if (argc != 3) {
            return usage();
        }
        return check_all(argv[2]);
    }
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        return usage();
    }
    return write_all(argc == 2 ? argv[1] : "assets");
}
