#include "fit/palette.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

#include "fit/dither.h"

namespace kestrin {

namespace {

using Rgba = std::array<std::int32_t, 4>;

std::uint32_t KeyOf(const std::uint8_t* pixel) {
    return std::uint32_t{pixel[0]} | std::uint32_t{pixel[1]} << 8 | std::uint32_t{pixel[2]} << 16 |
           std::uint32_t{pixel[3]} << 24;
}

PaletteEntry EntryOf(std::uint32_t key) {
    return {static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(key >> 8),
            static_cast<std::uint8_t>(key >> 16), static_cast<std::uint8_t>(key >> 24)};
}

// The picture's colours in order of first appearance, as long as there are
// no more than `size`; an open-addressed set twice the palette's size or
// more keeps the scan to one probe or two a pixel.
bool ExactColours(const Picture& picture, int size, Palette& palette) {
    constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    std::size_t slots = 16;
    while (slots < std::size_t(size) * 4) {
        slots *= 2;
    }
    std::vector<std::uint64_t> set(slots, kEmpty);
    const std::uint8_t* pixel = picture.Rgba.data();
    const std::uint8_t* end = pixel + picture.Rgba.size();
    std::uint32_t last = 0;
    bool any = false;
    for (; pixel != end; pixel += 4) {
        const std::uint32_t key = KeyOf(pixel);
        if (any && key == last) {
            continue;
        }
        any = true;
        last = key;
        std::size_t slot = (key * 2654435761u) & (slots - 1);
        while (set[slot] != kEmpty && set[slot] != key) {
            slot = (slot + 1) & (slots - 1);
        }
        if (set[slot] == key) {
            continue;
        }
        if (palette.Size == size) {
            return false;
        }
        set[slot] = key;
        palette.Entries[std::size_t(palette.Size++)] = EntryOf(key);
    }
    return true;
}

// One colour of the histogram and how many pixels have it (for the larger
// palettes, times its weight for the eye: past 32 bits on the largest
// pictures).
struct Colour {
    std::array<std::uint8_t, 4> Channel;
    std::int64_t Count;
};

// Palettes of 2 to 4 entries choose between hues: a box of the median cut is
// split along the axis where it spreads most in a space of lightness
// R + 2G + B beside the opposed hues 4(R − G) and 2(R + G − 2B) (and 4A),
// each made 0 or more, in which lightness counts half as much against the
// hues as in R, G and B. So a green and an orange on white part into the
// green and the orange with the white, rather than into white and an olive
// mean of both hues. Larger palettes split along R, G, B or A.
constexpr int kMostHueEntries = 4;

std::array<std::int64_t, 4> HueSpaceOf(const std::array<std::uint8_t, 4>& c) {
    const std::int64_t r = c[0];
    const std::int64_t g = c[1];
    const std::int64_t b = c[2];
    return {r + 2 * g + b, 4 * (r - g) + 1020, 2 * (r + g - 2 * b) + 1020, 4 * std::int64_t{c[3]}};
}

// Every colour of the picture once, by a radix sort of the pixels' keys.
std::vector<Colour> Histogram(const Picture& picture) {
    const std::size_t n = std::size_t(picture.PixelCount());
    std::vector<std::uint32_t> keys(n);
    std::vector<std::uint32_t> sorted(n);
    for (std::size_t i = 0; i < n; ++i) {
        keys[i] = KeyOf(picture.Rgba.data() + i * 4);
    }
    std::vector<std::uint32_t> counts(65536);
    for (int shift = 0; shift < 32; shift += 16) {
        std::fill(counts.begin(), counts.end(), 0);
        for (std::uint32_t key : keys) {
            ++counts[(key >> shift) & 0xFFFF];
        }
        std::uint32_t sum = 0;
        for (std::uint32_t& count : counts) {
            const std::uint32_t here = count;
            count = sum;
            sum += here;
        }
        for (std::uint32_t key : keys) {
            sorted[counts[(key >> shift) & 0xFFFF]++] = key;
        }
        keys.swap(sorted);
    }
    std::vector<Colour> colours;
    for (std::size_t i = 0; i < n;) {
        std::size_t j = i + 1;
        while (j < n && keys[j] == keys[i]) {
            ++j;
        }
        const PaletteEntry entry = EntryOf(keys[i]);
        colours.push_back({{entry.R, entry.G, entry.B, entry.A}, static_cast<std::int64_t>(j - i)});
        i = j;
    }
    return colours;
}

// floor(sum² / weight) for sum >= 0 and weight > 0, without the square's
// overflow: sum = q·weight + r gives q²·weight + 2qr + floor(r² / weight).
std::int64_t SquareOver(std::int64_t sum, std::int64_t weight) {
    const std::int64_t q = sum / weight;
    const std::int64_t r = sum % weight;
    return q * q * weight + 2 * q * r + r * r / weight;
}

// A box of the median cut: a run of the histogram with its pixel count, sums
// and sums of squares per channel (and per axis of the hue space). Its error
// is the sum of squared distances to its mean, with the mean's square
// floored, so that every machine ranks boxes alike.
struct Box {
    std::size_t Begin = 0;
    std::size_t End = 0;
    std::int64_t Weight = 0;
    std::array<std::int64_t, 4> Sum{};
    std::array<std::int64_t, 4> Squares{};
    std::array<std::int64_t, 4> HueSum{};
    std::array<std::int64_t, 4> HueSquares{};

    std::int64_t ChannelError(int c) const { return Squares[c] - SquareOver(Sum[c], Weight); }
    std::int64_t HueError(int c) const { return HueSquares[c] - SquareOver(HueSum[c], Weight); }
    std::int64_t Error() const {
        return ChannelError(0) + ChannelError(1) + ChannelError(2) + ChannelError(3);
    }
};

Box BoxOf(const std::vector<Colour>& colours, std::size_t begin, std::size_t end, bool hues) {
    Box box;
    box.Begin = begin;
    box.End = end;
    for (std::size_t i = begin; i < end; ++i) {
        const std::int64_t w = colours[i].Count;
        box.Weight += w;
        for (int c = 0; c < 4; ++c) {
            const std::int64_t v = colours[i].Channel[c];
            box.Sum[c] += w * v;
            box.Squares[c] += w * v * v;
        }
        if (hues) {
            const std::array<std::int64_t, 4> at = HueSpaceOf(colours[i].Channel);
            for (int c = 0; c < 4; ++c) {
                box.HueSum[c] += w * at[c];
                box.HueSquares[c] += w * at[c] * at[c];
            }
        }
    }
    return box;
}

// A colour's place along an axis: a channel, or (hues) an axis of the hue space.
std::int64_t PlaceOf(const Colour& colour, int axis, bool hues) {
    return hues ? HueSpaceOf(colour.Channel)[std::size_t(axis)] : colour.Channel[axis];
}

// Sorts a box's colours along one axis (counting sort, stable) and splits
// it where the two halves' errors over all channels are least: where the
// sum of (sum² / weight) of the halves is greatest.
std::size_t SplitPoint(std::vector<Colour>& colours, std::vector<Colour>& scratch, const Box& box,
                       int axis, bool hues) {
    std::array<std::size_t, 2042> start{};
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        ++start[std::size_t(PlaceOf(colours[i], axis, hues)) + 1];
    }
    for (std::size_t v = 0; v + 1 < start.size(); ++v) {
        start[v + 1] += start[v];
    }
    scratch.resize(box.End - box.Begin);
    for (std::size_t i = box.Begin; i < box.End; ++i) {
        scratch[start[std::size_t(PlaceOf(colours[i], axis, hues))]++] = colours[i];
    }
    std::copy(scratch.begin(), scratch.end(), colours.begin() + std::ptrdiff_t(box.Begin));

    std::size_t best = box.Begin + 1;
    std::int64_t bestScore = -1;
    std::int64_t weight = 0;
    std::array<std::int64_t, 4> sum{};
    for (std::size_t i = box.Begin; i + 1 < box.End; ++i) {
        const std::int64_t w = colours[i].Count;
        weight += w;
        for (int c = 0; c < 4; ++c) {
            sum[c] += w * colours[i].Channel[c];
        }
        if (PlaceOf(colours[i], axis, hues) == PlaceOf(colours[i + 1], axis, hues)) {
            continue;
        }
        const std::int64_t rest = box.Weight - weight;
        std::int64_t score = 0;
        for (int c = 0; c < 4; ++c) {
            const std::int64_t other = box.Sum[c] - sum[c];
            score += SquareOver(sum[c], weight) + SquareOver(other, rest);
        }
        if (score > bestScore) {
            bestScore = score;
            best = i + 1;
        }
    }
    return best;
}

PaletteEntry MeanOf(const std::array<std::int64_t, 4>& sum, std::int64_t weight) {
    std::array<std::uint8_t, 4> mean{};
    for (int c = 0; c < 4; ++c) {
        mean[c] = static_cast<std::uint8_t>((sum[c] + weight / 2) / weight);
    }
    return {mean[0], mean[1], mean[2], mean[3]};
}

// Splits the box with the greatest error, along its channel (or hue
// space's axis) of greatest error, until there are `size` boxes; each box's
// mean is an entry.
Palette MedianCut(std::vector<Colour>& colours, int size) {
    const bool hues = size <= kMostHueEntries;
    std::vector<Box> boxes = {BoxOf(colours, 0, colours.size(), hues)};
    std::vector<std::int64_t> errors = {boxes[0].Error()};
    std::vector<Colour> scratch;
    while (boxes.size() < std::size_t(size)) {
        std::size_t chosen = boxes.size();
        std::int64_t most = 0;
        for (std::size_t b = 0; b < boxes.size(); ++b) {
            if (errors[b] > most) {
                most = errors[b];
                chosen = b;
            }
        }
        if (chosen == boxes.size()) {
            break;
        }
        const Box box = boxes[chosen];
        int axis = 0;
        for (int c = 1; c < 4; ++c) {
            if (hues ? box.HueError(c) > box.HueError(axis)
                     : box.ChannelError(c) > box.ChannelError(axis)) {
                axis = c;
            }
        }
        const std::size_t split = SplitPoint(colours, scratch, box, axis, hues);
        boxes[chosen] = BoxOf(colours, box.Begin, split, hues);
        errors[chosen] = boxes[chosen].Error();
        boxes.push_back(BoxOf(colours, split, box.End, hues));
        errors.push_back(boxes.back().Error());
    }
    Palette palette;
    for (const Box& box : boxes) {
        palette.Entries[std::size_t(palette.Size++)] = MeanOf(box.Sum, box.Weight);
    }
    return palette;
}

// The nearest palette entry of a colour, green's squared difference counting
// `greenWeight` times. The entries are kept sorted by green, and the search
// walks out from the colour's green in both directions until the green
// difference alone is farther than the best entry found.
class NearestEntry {
  public:
    explicit NearestEntry(const Palette& palette, std::int32_t greenWeight = 1)
        : greenWeight_(greenWeight) {
        order_.resize(std::size_t(palette.Size));
        for (int i = 0; i < palette.Size; ++i) {
            const PaletteEntry& e = palette.Entries[std::size_t(i)];
            order_[std::size_t(i)] = {e.G, e.R, e.B, e.A, i};
        }
        std::stable_sort(order_.begin(), order_.end(),
                         [](const Sorted& a, const Sorted& b) { return a.G < b.G; });
        std::size_t k = 0;
        for (int g = 0; g < 256; ++g) {
            while (k < order_.size() && order_[k].G < g) {
                ++k;
            }
            start_[std::size_t(g)] = static_cast<std::int32_t>(k);
        }
    }

    int Find(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) const {
        return FindIn<std::int32_t>(r, g, b, a, 1, start_[std::size_t(g)]);
    }

    // The entry nearest to a point given in units of 1/scale of a level.
    int FindScaled(std::int64_t r, std::int64_t g, std::int64_t b, std::int64_t a,
                   std::int64_t scale) const {
        return FindIn<std::int64_t>(r, g, b, a, scale,
                                    start_[std::size_t(std::min<std::int64_t>(g / scale, 255))]);
    }

  private:
    template <typename Int>
    int FindIn(Int r, Int g, Int b, Int a, Int scale, std::int32_t from) const {
        const auto n = static_cast<std::int32_t>(order_.size());
        Int best = std::numeric_limits<Int>::max();
        int bestIndex = 0;
        const auto consider = [&](const Sorted& e) {
            const Int dr = scale * e.R - r;
            const Int dg = scale * e.G - g;
            const Int db = scale * e.B - b;
            const Int da = scale * e.A - a;
            const Int d = dr * dr + Int{greenWeight_} * dg * dg + db * db + da * da;
            if (d < best || (d == best && e.Index < bestIndex)) {
                best = d;
                bestIndex = e.Index;
            }
        };
        std::int32_t up = from;
        std::int32_t down = up - 1;
        while (up < n || down >= 0) {
            if (up < n) {
                const Int dg = scale * order_[std::size_t(up)].G - g;
                if (Int{greenWeight_} * dg * dg > best) {
                    up = n;
                } else {
                    consider(order_[std::size_t(up++)]);
                }
            }
            if (down >= 0) {
                const Int dg = g - scale * order_[std::size_t(down)].G;
                if (Int{greenWeight_} * dg * dg > best) {
                    down = -1;
                } else {
                    consider(order_[std::size_t(down--)]);
                }
            }
        }
        return bestIndex;
    }

    struct Sorted {
        std::int32_t G, R, B, A;
        int Index;
    };
    std::int32_t greenWeight_;
    std::vector<Sorted> order_;
    std::array<std::int32_t, 256> start_{};
};

// Lloyd's passes over the histogram: each colour to its nearest entry, each
// entry to the rounded mean of its colours (an entry no colour chose stays).
void Refine(const std::vector<Colour>& colours, Palette& palette, int passes,
            std::int32_t greenWeight) {
    for (int pass = 0; pass < passes; ++pass) {
        const NearestEntry nearest(palette, greenWeight);
        std::vector<std::int64_t> weight(std::size_t(palette.Size), 0);
        std::vector<std::array<std::int64_t, 4>> sum(std::size_t(palette.Size));
        for (const Colour& colour : colours) {
            const auto& ch = colour.Channel;
            const auto i = std::size_t(nearest.Find(ch[0], ch[1], ch[2], ch[3]));
            weight[i] += colour.Count;
            for (int c = 0; c < 4; ++c) {
                sum[i][c] += colour.Count * ch[c];
            }
        }
        bool moved = false;
        for (std::size_t i = 0; i < std::size_t(palette.Size); ++i) {
            if (weight[i] == 0) {
                continue;
            }
            const PaletteEntry mean = MeanOf(sum[i], weight[i]);
            moved = moved || !(mean == palette.Entries[i]);
            palette.Entries[i] = mean;
        }
        if (!moved) {
            break;
        }
    }
}

constexpr int kRefinePasses = 4;

// Palettes of more than 4 entries are placed for the eye rather than for
// R, G and B alike. Mean CIEDE2000 forgives a colour's error less the greyer
// it is (its chroma scale grows with chroma), so each colour of the
// histogram counts round(400 / (40 + chroma)) times, chroma = max − min of
// R, G and B: 10 for a grey, 1 from 227 on; more entries go to greys,
// pastels and darks, fewer to saturated colours. The k-means passes, more of
// them, count green's difference twice, as lightness follows green most;
// the pixels still take the nearest entry over R, G, B and A alike.
constexpr int kEyeRefinePasses = 8;
constexpr std::int32_t kEyeGreenWeight = 2;

void WeighForTheEye(std::vector<Colour>& colours) {
    for (Colour& colour : colours) {
        const auto& ch = colour.Channel;
        const std::int64_t chroma =
            std::max({ch[0], ch[1], ch[2]}) - std::min({ch[0], ch[1], ch[2]});
        colour.Count *= (400 + (40 + chroma) / 2) / (40 + chroma);
    }
}

// Remembers the entries found for recent colours: pictures repeat colours,
// and dithered ones still often enough.
class CachedNearest {
  public:
    explicit CachedNearest(const Palette& palette) : nearest_(palette), cache_(kSlots, 0) {}

    int Find(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) {
        const std::uint32_t key = std::uint32_t(r) | std::uint32_t(g) << 8 |
                                  std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
        std::uint64_t& slot = cache_[(key * 2654435761u) >> (32 - kBits)];
        const std::uint64_t tag = std::uint64_t{key} << 9 | 0x100;
        if ((slot & ~std::uint64_t{0xFF}) == tag) {
            return static_cast<int>(slot & 0xFF);
        }
        const int index = nearest_.Find(r, g, b, a);
        slot = tag | static_cast<std::uint64_t>(index);
        return index;
    }

  private:
    static constexpr int kBits = 15;
    static constexpr std::size_t kSlots = std::size_t{1} << kBits;
    NearestEntry nearest_;
    std::vector<std::uint64_t> cache_;
};

void IndexPlain(const Picture& picture, CachedNearest& nearest, std::uint8_t* indices) {
    const std::uint8_t* pixel = picture.Rgba.data();
    const std::uint8_t* end = pixel + picture.Rgba.size();
    for (; pixel != end; pixel += 4) {
        *indices++ =
            static_cast<std::uint8_t>(nearest.Find(pixel[0], pixel[1], pixel[2], pixel[3]));
    }
}

// The spread of ordered dither against a palette: the median, over the
// entries, of the largest channel difference to the nearest other entry,
// so the pattern is as coarse as the palette's own steps.
std::int32_t BayerSpread(const Palette& palette) {
    std::vector<std::int32_t> steps;
    for (int i = 0; i < palette.Size; ++i) {
        const PaletteEntry& a = palette.Entries[std::size_t(i)];
        std::int32_t best = 0x7FFFFFFF;
        std::int32_t step = 0;
        for (int j = 0; j < palette.Size; ++j) {
            if (j == i) {
                continue;
            }
            const PaletteEntry& b = palette.Entries[std::size_t(j)];
            const Rgba d = {a.R - b.R, a.G - b.G, a.B - b.B, a.A - b.A};
            const std::int32_t distance = d[0] * d[0] + d[1] * d[1] + d[2] * d[2] + d[3] * d[3];
            if (distance < best) {
                best = distance;
                step = std::max({std::abs(d[0]), std::abs(d[1]), std::abs(d[2])});
            }
        }
        steps.push_back(step);
    }
    std::sort(steps.begin(), steps.end());
    return std::max<std::int32_t>(2, steps[steps.size() / 2]);
}

// Error diffusion against a palette, on red, green and blue at once (Floyd
// and Steinberg in sixteenths, Atkinson in eighths: t = D·v + A, the wanted
// value v' = (t + D/2) >> log2 D), the level being the nearest entry's
// channel. Unlike a channel format's, a palette may lack the colours a
// carried error asks for, and the error would grow until some far entry
// answers it: a bright dot in a smooth area. So the rows go in turn left to
// right and right to left (the weights mirrored), which keeps errors from
// running along a row, and each wanted value stays within a limit of the
// pixel's own (and within 0 to 255): kErrorLimit, or for the palettes of 2
// to 4 entries, whose entries lie far apart and mix only through larger
// errors, half the spread between entries where that is more. The error
// passed on is the wanted value's distance to the entry chosen.
// Against a palette the user gives (`kTurning` false), the diffusion is the
// channel formats' plain one instead: rows left to right, the wanted value
// clamped to 0 to 255 only, as the panels' and the user's own tools expect.
constexpr std::int32_t kErrorLimit = 24;

template <Dither kMethod, bool kTurning>
void IndexDiffused(const Picture& picture, const Palette& palette, CachedNearest& nearest,
                   std::uint8_t* indices) {
    constexpr bool kFloydSteinberg = kMethod == Dither::FloydSteinberg;
    constexpr int kShift = kFloydSteinberg ? 4 : 3;
    constexpr std::int32_t kHalf = (1 << kShift) / 2;
    const std::int32_t width = picture.Width;
    // Three rows (this one and two below), each with room for two positions
    // on either side of the picture, three channels a position.
    constexpr std::int32_t kRoom = 2;
    const std::int32_t limit = !kTurning           ? 255
                               : palette.Size <= 4 ? std::max(kErrorLimit, BayerSpread(palette) / 2)
                                                   : kErrorLimit;
    std::array<std::vector<std::int32_t>, 3> carried;
    for (auto& row : carried) {
        row.assign((std::size_t(width) + 2 * kRoom) * 3, 0);
    }
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* pixels = picture.Row(y);
        std::int32_t* here = carried[0].data() + 3 * kRoom;
        std::int32_t* below = carried[1].data() + 3 * kRoom;
        std::int32_t* twoBelow = carried[2].data() + 3 * kRoom;
        std::uint8_t* rowIndices = indices + std::size_t(y) * std::size_t(width);
        const bool forward = !kTurning || y % 2 == 0;
        const std::int32_t dx = forward ? 1 : -1;
        for (std::int32_t i = 0; i < width; ++i) {
            const std::int32_t x = forward ? i : width - 1 - i;
            const std::uint8_t* pixel = pixels + std::size_t(x) * 4;
            Rgba v{};
            for (int c = 0; c < 3; ++c) {
                const std::int32_t t = (pixel[c] << kShift) + here[3 * x + c];
                v[c] = std::clamp((t + kHalf) >> kShift, std::max(0, pixel[c] - limit),
                                  std::min(255, pixel[c] + limit));
            }
            const int index = nearest.Find(v[0], v[1], v[2], pixel[3]);
            rowIndices[x] = static_cast<std::uint8_t>(index);
            const PaletteEntry& chosen = palette.Entries[std::size_t(index)];
            const Rgba level = {chosen.R, chosen.G, chosen.B, 0};
            for (int c = 0; c < 3; ++c) {
                const std::int32_t e = v[c] - level[c];
                const auto at = [&](std::int32_t* row, std::int32_t offset) -> std::int32_t& {
                    return row[3 * (x + offset) + c];
                };
                if constexpr (kFloydSteinberg) {
                    at(here, dx) += 7 * e;
                    at(below, -dx) += 3 * e;
                    at(below, 0) += 5 * e;
                    at(below, dx) += e;
                } else {
                    at(here, dx) += e;
                    at(here, 2 * dx) += e;
                    at(below, -dx) += e;
                    at(below, 0) += e;
                    at(below, dx) += e;
                    at(twoBelow, 0) += e;
                }
            }
        }
        std::rotate(carried.begin(), carried.begin() + 1, carried.end());
        std::fill(carried[2].begin(), carried[2].end(), 0);
    }
}

// Ordered dither against a palette: the offset of cell B,
// spread·((2·B + 1) / 2N² − 1/2), added to R, G and B (clamped to 0 to 255),
// and the entry nearest to that point taken; all in units of 1/2N² of a
// level, so that no offset is rounded and a flat patch between two entries a
// spread apart shows their mix in the proportion that keeps its tone.
void IndexOrdered(const Picture& picture, const Palette& palette, std::int32_t tile,
                  std::uint8_t* indices) {
    const NearestEntry nearest(palette);
    const std::vector<std::int32_t> matrix = BayerMatrix(tile);
    const std::int64_t scale = 2 * tile * tile;
    const std::int64_t spread = BayerSpread(palette);
    const std::int64_t top = scale * 255;
    // The entries found for recent colours in each cell.
    constexpr int kBits = 15;
    std::vector<std::uint64_t> cache(std::size_t{1} << kBits, 0);
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        const std::uint8_t* pixel = picture.Row(y);
        const std::int32_t* row = matrix.data() + std::size_t(y % tile) * tile;
        for (std::int32_t x = 0; x < picture.Width; ++x, pixel += 4) {
            const std::int32_t cell = row[x % tile];
            const std::uint64_t key = std::uint64_t{KeyOf(pixel)} | std::uint64_t(cell) << 32;
            std::uint64_t& slot = cache[(key * 0x9E3779B97F4A7C15u) >> (64 - kBits)];
            const std::uint64_t tag = key << 9 | 0x100;
            if ((slot & ~std::uint64_t{0xFF}) != tag) {
                const std::int64_t o = spread * (2 * cell + 1 - tile * tile);
                const auto moved = [&](std::uint8_t v) {
                    return std::clamp<std::int64_t>(scale * v + o, 0, top);
                };
                slot = tag | static_cast<std::uint64_t>(
                                 nearest.FindScaled(moved(pixel[0]), moved(pixel[1]),
                                                    moved(pixel[2]), scale * pixel[3], scale));
            }
            *indices++ = static_cast<std::uint8_t>(slot & 0xFF);
        }
    }
}

}  // namespace

bool HasOwnPalette(const Picture& picture, int size) {
    const Picture::FilePalette& own = picture.OwnPalette;
    return !own.Entries.empty() && own.Entries.size() <= std::size_t(std::clamp(size, 1, 256)) &&
           own.Indices.size() == std::size_t(picture.PixelCount());
}

Palette OwnPaletteOf(const Picture& picture) {
    Palette palette;
    for (const PaletteEntry& entry : picture.OwnPalette.Entries) {
        if (palette.Size == 256) {
            break;
        }
        palette.Entries[std::size_t(palette.Size++)] = entry;
    }
    palette.Exact = true;
    return palette;
}

Palette GivenPalette(const std::vector<std::uint32_t>& colours) {
    Palette palette;
    for (const std::uint32_t colour : colours) {
        if (palette.Size == 256) {
            break;
        }
        palette.Entries[std::size_t(palette.Size++)] = {static_cast<std::uint8_t>(colour >> 16),
                                                        static_cast<std::uint8_t>(colour >> 8),
                                                        static_cast<std::uint8_t>(colour), 255};
    }
    return palette;
}

void IndexPixelsInGiven(const Picture& picture, const Palette& palette, Dither method,
                        std::uint8_t* indices) {
    CachedNearest nearest(palette);
    switch (method) {
        case Dither::FloydSteinberg:
            IndexDiffused<Dither::FloydSteinberg, false>(picture, palette, nearest, indices);
            break;
        case Dither::Atkinson:
            IndexDiffused<Dither::Atkinson, false>(picture, palette, nearest, indices);
            break;
        default:
            IndexPixels(picture, palette, method, indices);
            break;
    }
}

Palette ChoosePalette(const Picture& picture, int size) {
    size = std::clamp(size, 1, 256);
    Palette exact;
    if (ExactColours(picture, size, exact)) {
        exact.Exact = true;
        return exact;
    }
    std::vector<Colour> colours = Histogram(picture);
    const bool forTheEye = size > kMostHueEntries;
    if (forTheEye) {
        WeighForTheEye(colours);
    }
    Palette palette = MedianCut(colours, size);
    Refine(colours, palette, forTheEye ? kEyeRefinePasses : kRefinePasses,
           forTheEye ? kEyeGreenWeight : 1);
    return palette;
}

void IndexPixels(const Picture& picture, const Palette& palette, Dither method,
                 std::uint8_t* indices) {
    CachedNearest nearest(palette);
    if (palette.Exact || palette.Size < 2) {
        method = Dither::None;
    }
    switch (method) {
        case Dither::FloydSteinberg:
            IndexDiffused<Dither::FloydSteinberg, true>(picture, palette, nearest, indices);
            break;
        case Dither::Atkinson:
            IndexDiffused<Dither::Atkinson, true>(picture, palette, nearest, indices);
            break;
        case Dither::Bayer4:
            IndexOrdered(picture, palette, 4, indices);
            break;
        case Dither::Bayer8:
            IndexOrdered(picture, palette, 8, indices);
            break;
        case Dither::None:
            IndexPlain(picture, nearest, indices);
            break;
    }
}

}  // namespace kestrin
