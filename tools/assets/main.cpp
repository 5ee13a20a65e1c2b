// make_assets: draws Cometfall's images procedurally and saves them as PNG.
//
//   make_assets [OUTDIR]                       write bg2.png, comet2.png, ship3.png,
//                                              cometfall.png and the page's icons (web/) into
//                                              OUTDIR (default "assets")
//   make_assets --check-seam BG.png [OUT.png]  compare the bottom and top rows of a scrolling
//                                              background; optionally write two stacked copies
//
// images.hpp tells which file does what.

#include "canvas.hpp"
#include "images.hpp"
#include "seam.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <allegro5/allegro_primitives.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: make_assets [OUTDIR] | make_assets --check-seam BG.png [OUT.png]\n");
    return 1;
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
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        return usage();
    }

    const std::filesystem::path out_dir = argc == 2 ? argv[1] : "assets";
    std::error_code ec;
    std::filesystem::create_directories(out_dir / "web", ec);
    if (ec) {
        std::fprintf(stderr, "make_assets: cannot create %s: %s\n", out_dir.string().c_str(),
                     ec.message().c_str());
        return 1;
    }

    struct Output {
        const char* name;
        Canvas (*make)();
        bool dither;
    };
    const std::array<Output, 7> outputs = {{
        {"bg2.png", make_background, true},
        {"comet2.png", make_comet, false},
        {"ship3.png", make_ship, false},
        {"cometfall.png", [] { return make_icon(128, IconShape::framed); }, false},
        // The page's icons (its manifest and the iPhone's home screen).
        {"web/icon-192.png", [] { return make_icon(192, IconShape::framed); }, false},
        {"web/icon-512.png", [] { return make_icon(512, IconShape::framed); }, false},
        {"web/icon-maskable-512.png", [] { return make_icon(512, IconShape::maskable); }, false},
    }};
    for (const Output& o : outputs) {
        const std::string path = (out_dir / o.name).string();
        if (!o.make().save(path, o.dither)) {
            std::fprintf(stderr, "make_assets: cannot save %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    return 0;
}
