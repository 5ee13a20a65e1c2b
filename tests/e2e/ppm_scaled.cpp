// Whether one binary PPM picture is another scaled up by a whole factor by
// nearest neighbour: every pixel of the small one an exact square of
// factor x factor pixels of the large one, byte for byte.
//
//   ppm_scaled <small.ppm> <large.ppm> <factor>
//
// Exits with 0 when it is, 1 with the first pixel that differs when it is
// not, 2 when a file cannot be read.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// A binary PPM of 8-bit channels, as cometfall-frames writes them.
std::optional<Picture> read_ppm(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int top = 0;
    Picture picture;
    if (!(in >> magic >> picture.width >> picture.height >> top) || magic != "P6" || top != 255 ||
        picture.width < 1 || picture.height < 1) {
        return std::nullopt;
    }
    in.get(); // the one whitespace byte before the pixels
    picture.rgb.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (picture.rgb.size() != static_cast<size_t>(picture.width) * picture.height * 3) {
        return std::nullopt;
    }
    return picture;
}

} // namespace

int main(int argc, char** argv) {
    const int factor = argc == 4 ? std::atoi(argv[3]) : 0;
    if (factor < 1) {
        std::fputs("usage: ppm_scaled <small.ppm> <large.ppm> <factor>\n", stderr);
        return 2;
    }
    const auto small = read_ppm(argv[1]);
    const auto large = read_ppm(argv[2]);
    if (!small || !large) {
        std::fprintf(stderr, "ppm_scaled: cannot read %s\n", small ? argv[2] : argv[1]);
        return 2;
    }
    if (large->width != small->width * factor || large->height != small->height * factor) {
        std::printf("%s is %dx%d, not %d times %dx%d\n", argv[2], large->width, large->height,
                    factor, small->width, small->height);
        return 1;
    }
    for (int y = 0; y < large->height; ++y) {
        for (int x = 0; x < large->width; ++x) {
            const size_t at = (static_cast<size_t>(y) * large->width + x) * 3;
            const size_t from = (static_cast<size_t>(y / factor) * small->width + x / factor) * 3;
            for (int c = 0; c < 3; ++c) {
                if (large->rgb[at + c] != small->rgb[from + c]) {
                    std::printf("pixel (%d, %d) is %d %d %d, not game pixel (%d, %d): %d %d %d\n",
                                x, y, large->rgb[at], large->rgb[at + 1], large->rgb[at + 2],
                                x / factor, y / factor, small->rgb[from], small->rgb[from + 1],
                                small->rgb[from + 2]);
                    return 1;
                }
            }
        }
    }
    return 0;
}
