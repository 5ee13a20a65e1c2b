#include "palette.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <map>
#include <vector>

namespace {

using Rgba = std::array<int, 4>;

// One distinct colour of the image and its weight.
struct Entry {
    Rgba c;
    std::int64_t weight;
};

// A colour weighs the cube root of the number of its pixels: weighed by the count alone, the
// dark sky's shades would take nearly every palette entry and the coloured stars, a few pixels
// each, would fade to grey; with every colour weighing the same, the sky's shades would be too
// few. (On the sky, against its truecolour pixels: by count, the bright pixels are off by 6.2
// levels on average; by square root 3.8, by cube root 3.4, the sky itself 1 level.)
std::int64_t weight_of(std::int64_t count) {
    std::int64_t w = 1;
    while ((w + 1) * (w + 1) * (w + 1) <= count) {
        ++w;
    }
    return w;
}

std::int64_t distance2(const Rgba& p, const Rgba& q) {
    std::int64_t d = 0;
    for (int i = 0; i < 4; ++i) {
        d += static_cast<std::int64_t>(p[i] - q[i]) * (p[i] - q[i]);
    }
    return d;
}

// A box of the median cut: a range of the entries, and the channel along which it spreads
// most, with that spread (the weighted variance, times the total weight squared).
struct Box {
    std::size_t first, last; // entries [first, last)
    int channel = 0;
    std::int64_t spread = 0;
};

void measure(Box& b, const std::vector<Entry>& e) {
    b.spread = -1;
    for (int ch = 0; ch < 4; ++ch) {
        std::int64_t n = 0, sum = 0, sum2 = 0;
        for (std::size_t i = b.first; i < b.last; ++i) {
            n += e[i].weight;
            sum += e[i].weight * e[i].c[ch];
            sum2 += e[i].weight * e[i].c[ch] * e[i].c[ch];
        }
        const std::int64_t spread = n * sum2 - sum * sum;
        if (spread > b.spread) {
            b.spread = spread;
            b.channel = ch;
        }
    }
}

// The weighted mean of some entries, rounded.
Rgba mean(const std::array<std::int64_t, 4>& sum, std::int64_t n) {
    Rgba c{};
    for (int i = 0; i < 4; ++i) {
        c[i] = static_cast<int>((2 * sum[i] + n) / (2 * n));
    }
    return c;
}

std::vector<Rgba> median_cut(std::vector<Entry>& e, int colours) {
    std::vector<Box> boxes{{0, e.size()}};
    measure(boxes[0], e);
    while (static_cast<int>(boxes.size()) < colours) {
        // Split the box that spreads most, at its weighted median.
        const auto widest =
            std::max_element(boxes.begin(), boxes.end(),
                             [](const Box& a, const Box& b) { return a.spread < b.spread; });
        if (widest->spread <= 0 || widest->last - widest->first < 2) {
            break;
        }
        Box b = *widest;
        std::sort(e.begin() + static_cast<long>(b.first), e.begin() + static_cast<long>(b.last),
                  [ch = b.channel](const Entry& p, const Entry& q) {
                      return p.c[ch] != q.c[ch] ? p.c[ch] < q.c[ch] : p.c < q.c;
                  });
        std::int64_t total = 0;
        for (std::size_t i = b.first; i < b.last; ++i) {
            total += e[i].weight;
        }
        std::size_t cut = b.first + 1;
        for (std::int64_t below = e[b.first].weight; cut < b.last - 1 && 2 * below < total; ++cut) {
            below += e[cut].weight;
        }
        Box upper{cut, b.last};
        widest->last = cut;
        measure(*widest, e);
        measure(upper, e);
        boxes.push_back(upper);
    }
    std::vector<Rgba> palette;
    for (const Box& b : boxes) {
        std::array<std::int64_t, 4> sum{};
        std::int64_t n = 0;
        for (std::size_t i = b.first; i < b.last; ++i) {
            for (int ch = 0; ch < 4; ++ch) {
                sum[ch] += e[i].weight * e[i].c[ch];
            }
            n += e[i].weight;
        }
        palette.push_back(mean(sum, n));
    }
    return palette;
}

std::size_t nearest(const std::vector<Rgba>& palette, const Rgba& c) {
    std::size_t best = 0;
    std::int64_t best_d = std::numeric_limits<std::int64_t>::max();
    for (std::size_t i = 0; i < palette.size(); ++i) {
        const std::int64_t d = distance2(palette[i], c);
        if (d < best_d) {
            best_d = d;
            best = i;
        }
    }
    return best;
}

// Rounds of k-means: every colour goes to its nearest palette entry, and every entry moves to
// the mean of its colours.
void refine(std::vector<Rgba>& palette, const std::vector<Entry>& e, int rounds) {
    for (int r = 0; r < rounds; ++r) {
        std::vector<std::array<std::int64_t, 4>> sum(palette.size(), {0, 0, 0, 0});
        std::vector<std::int64_t> n(palette.size(), 0);
        for (const Entry& x : e) {
            const std::size_t k = nearest(palette, x.c);
            for (int ch = 0; ch < 4; ++ch) {
                sum[k][ch] += x.weight * x.c[ch];
            }
            n[k] += x.weight;
        }
        for (std::size_t k = 0; k < palette.size(); ++k) {
            if (n[k] > 0) {
                palette[k] = mean(sum[k], n[k]);
            }
        }
    }
}

} // namespace

void quantise(Image8& img, int colours) {
    const std::size_t pixels = img.rgba.size() / 4;
    std::map<Rgba, std::int64_t> histogram;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* p = &img.rgba[i * 4];
        ++histogram[{p[0], p[1], p[2], p[3]}];
    }
    if (static_cast<int>(histogram.size()) <= colours) {
        return;
    }
    std::vector<Entry> entries;
    for (const auto& [c, count] : histogram) {
        entries.push_back({c, weight_of(count)});
    }
    std::vector<Rgba> palette = median_cut(entries, colours);
    refine(palette, entries, 8);

    std::map<Rgba, Rgba> mapped;
    for (const Entry& x : entries) {
        mapped.emplace(x.c, palette[nearest(palette, x.c)]);
    }
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t* p = &img.rgba[i * 4];
        const Rgba& q = mapped.at({p[0], p[1], p[2], p[3]});
        for (int ch = 0; ch < 4; ++ch) {
            p[ch] = static_cast<std::uint8_t>(q[ch]);
        }
    }
}
