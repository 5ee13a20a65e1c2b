#include "png.hpp"

#include <allegro5/allegro.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

bool save_truecolour_png(const std::string& path, const Image8& img) {
    ALLEGRO_BITMAP* bmp = al_create_bitmap(img.w, img.h);
    if (!bmp) {
        return false;
    }
    ALLEGRO_LOCKED_REGION* lr =
        al_lock_bitmap(bmp, ALLEGRO_PIXEL_FORMAT_ABGR_8888_LE, ALLEGRO_LOCK_WRITEONLY);
    if (!lr) {
        al_destroy_bitmap(bmp);
        return false;
    }
    const std::size_t row_bytes = static_cast<std::size_t>(img.w) * 4;
    for (int y = 0; y < img.h; ++y) {
        std::memcpy(static_cast<unsigned char*>(lr->data) + static_cast<long>(y) * lr->pitch,
                    &img.rgba[static_cast<std::size_t>(y) * row_bytes], row_bytes);
    }
    al_unlock_bitmap(bmp);
    const bool ok = al_save_bitmap(path.c_str(), bmp);
    al_destroy_bitmap(bmp);
    return ok;
}

namespace {

using Bytes = std::vector<std::uint8_t>;

void put_u32(Bytes& out, std::uint32_t v) {
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}

// A chunk: its length, its type, its data and the CRC of type and data.
void put_chunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, &out[type_at], static_cast<uInt>(out.size() - type_at));
    put_u32(out, static_cast<std::uint32_t>(crc));
}

// The zlib stream of the given bytes at the strongest level; empty if zlib fails.
Bytes deflate_bytes(const Bytes& raw) {
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    Bytes out(deflateBound(&zs, static_cast<uLong>(raw.size())));
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : Bytes{};
}

std::uint32_t key_of(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[0]) << 16 |
           static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

} // namespace

bool save_palette_png(const std::string& path, const Image8& img) {
    const std::size_t n = static_cast<std::size_t>(img.w) * static_cast<std::size_t>(img.h);
    // The palette: the distinct colours in order of alpha, then colour, so the translucent
    // ones come first and the tRNS chunk stops at the last of them.
    std::map<std::uint32_t, std::uint8_t> index;
    for (std::size_t i = 0; i < n; ++i) {
        index.emplace(key_of(&img.rgba[i * 4]), 0);
        if (index.size() > 256) {
            std::fprintf(stderr, "make_assets: %s has more than 256 colours\n", path.c_str());
            return false;
        }
    }
    Bytes plte, trns;
    int next = 0;
    for (auto& [key, idx] : index) {
        idx = static_cast<std::uint8_t>(next++);
        plte.insert(plte.end(),
                    {static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 8),
                     static_cast<std::uint8_t>(key)});
        if (key >> 24 != 255) {
            trns.push_back(static_cast<std::uint8_t>(key >> 24));
        }
    }

    // Rows of indices, each led by filter type 0 (none): on this sky and these icons it
    // compresses better than any of PNG's predicting filters, which suit smooth truecolour.
    Bytes raw;
    raw.reserve(n + static_cast<std::size_t>(img.h));
    for (std::size_t i = 0; i < n; ++i) {
        if (i % static_cast<std::size_t>(img.w) == 0) {
            raw.push_back(0);
        }
        raw.push_back(index.at(key_of(&img.rgba[i * 4])));
    }
    const Bytes idat = deflate_bytes(raw);
    if (idat.empty()) {
        return false;
    }

    Bytes ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(img.w));
    put_u32(ihdr, static_cast<std::uint32_t>(img.h));
    // 8 bits per index, colour type 3 (palette), deflate, filter method 0, no interlace.
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    put_chunk(png, "IHDR", ihdr);
    put_chunk(png, "PLTE", plte);
    if (!trns.empty()) {
        put_chunk(png, "tRNS", trns);
    }
    put_chunk(png, "IDAT", idat);
    put_chunk(png, "IEND", {});

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    return std::fclose(f) == 0 && written;
}
