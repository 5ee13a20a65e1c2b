// The image maker's palette PNGs as the game loads them: what the writer saves, Allegro's
// loader gives back pixel for pixel, translucent colours included; and the palette reduction
// keeps an image close to itself in at most the colours asked for.

#include "palette.hpp"
#include "png.hpp"
#include "support/test_support.hpp"

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

// An image whose pixel i (row by row) is colour(i).
template <class Colour> Image8 image(int w, int h, Colour colour) {
    Image8 img{w, h, {}};
    for (int i = 0; i < w * h; ++i) {
        const auto [r, g, b, a] = colour(i);
        img.rgba.insert(img.rgba.end(),
                        {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                         static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(a)});
    }
    return img;
}

struct Rgba {
    int r, g, b, a;
};

struct PaletteCase : NamedCase<PaletteCase> {
    Image8 img;
};

const PaletteCase palette_cases[] = {
    {"one_pixel", image(1, 1,
                        [](int) {
                            return Rgba{12, 34, 56, 255};
                        })},
    // Every one of 256 colours; an odd width, so rows do not line up with anything.
    {"all_256_colours", image(17, 16,
                              [](int i) {
                                  const int c = i % 256;
                                  return Rgba{c, 255 - c, (c * 7) % 256, 255};
                              })},
    // Clear, faint and nearly opaque pixels among opaque ones, translucent colours that differ
    // only in alpha, in no particular order: the palette must put them where tRNS reaches.
    {"translucent", image(9, 5,
                          [](int i) {
                              const int alphas[] = {255, 0, 1, 128, 254, 255, 64};
                              const int a = alphas[i % 7];
                              return a == 0 ? Rgba{0, 0, 0, 0} : Rgba{200, (i * 37) % 256, 90, a};
                          })},
};

class PalettePng : public ::testing::TestWithParam<PaletteCase> {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(al_install_system(ALLEGRO_VERSION_INT, std::atexit));
        ASSERT_TRUE(al_init_image_addon());
    }
    void SetUp() override {
        al_set_new_bitmap_flags(ALLEGRO_MEMORY_BITMAP);
        al_set_new_bitmap_format(ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE);
    }
    static std::string path(const char* name) {
        return (std::filesystem::path(::testing::TempDir()) / (std::string(name) + ".png"))
            .string();
    }
};

TEST_P(PalettePng, LoadsAsWritten) {
    const Image8& img = GetParam().img;
    const std::string file = path(GetParam().name);
    ASSERT_TRUE(save_palette_png(file, img));

    // A palette PNG (colour type 3 in the header), not truecolour.
    std::ifstream in(file, std::ios::binary);
    char head[26] = {};
    in.read(head, sizeof head);
    EXPECT_EQ(head[25], 3);

    ALLEGRO_BITMAP* bmp = al_load_bitmap_flags(file.c_str(), ALLEGRO_NO_PREMULTIPLIED_ALPHA);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(al_get_bitmap_width(bmp), img.w);
    ASSERT_EQ(al_get_bitmap_height(bmp), img.h);
    for (int y = 0; y < img.h; ++y) {
        for (int x = 0; x < img.w; ++x) {
            unsigned char px[4];
            al_unmap_rgba(al_get_pixel(bmp, x, y), &px[0], &px[1], &px[2], &px[3]);
            const std::uint8_t* want = &img.rgba[static_cast<std::size_t>(y * img.w + x) * 4];
            for (int c = 0; c < 4; ++c) {
                ASSERT_EQ(px[c], want[c]) << "pixel (" << x << ", " << y << ") channel " << c;
            }
        }
    }
    al_destroy_bitmap(bmp);
    std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Images, PalettePng, ::testing::ValuesIn(palette_cases), case_name);

std::set<std::uint32_t> colours_of(const Image8& img) {
    std::set<std::uint32_t> out;
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        out.insert(static_cast<std::uint32_t>(img.rgba[i]) << 24 | img.rgba[i + 1] << 16 |
                   img.rgba[i + 2] << 8 | img.rgba[i + 3]);
    }
    return out;
}

TEST(PalettePngLimit, RefusesMoreThan256Colours) {
    const Image8 img = image(257, 1, [](int i) { return Rgba{i % 256, i / 256, 0, 255}; });
    const std::string file = (std::filesystem::path(::testing::TempDir()) / "257.png").string();
    EXPECT_FALSE(save_palette_png(file, img));
    std::remove(file.c_str());
}

// A smooth dark ramp like the sky's, with a few vivid pixels like its coloured stars.
Image8 sky_like() {
    return image(64, 64, [](int i) {
        const int x = i % 64, y = i / 64;
        if (i % 401 == 7) {
            return Rgba{255, 140, 110, 255};
        }
        if (i % 503 == 11) {
            return Rgba{110, 240, 255, 255};
        }
        return Rgba{3 + x / 8, 4 + (x + y) / 10, 14 + y / 3, 255};
    });
}

TEST(Quantise, LeavesAnImageWithFewEnoughColoursAlone) {
    const Image8 img = image(17, 16, [](int i) { return Rgba{i % 256, 0, 0, 255}; });
    Image8 copy = img;
    quantise(copy, 256);
    EXPECT_EQ(copy.rgba, img.rgba);
}

TEST(Quantise, KeepsEveryPixelCloseInTheColoursAskedFor) {
    const Image8 img = sky_like();
    ASSERT_GT(colours_of(img).size(), 32u);
    Image8 reduced = img;
    quantise(reduced, 32);
    EXPECT_LE(colours_of(reduced).size(), 32u);
    // The ramp keeps within a few levels, and the rare vivid pixels keep their colour.
    for (std::size_t i = 0; i < img.rgba.size(); ++i) {
        ASSERT_LE(std::abs(img.rgba[i] - reduced.rgba[i]), 4) << "byte " << i;
    }
}

} // namespace
