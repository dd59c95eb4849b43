#include "fit/dither.h"

#include <algorithm>
#include <utility>

namespace kestrin {

namespace {

// Room for the positions left and right of a row that errors are carried to
// and dropped from.
constexpr std::int32_t kLeftRoom = 1;
constexpr std::int32_t kRightRoom = 2;

template <bool kFirst>
inline void Put(EncodedPixel& out, std::int32_t value, int shift) {
    const auto shifted = static_cast<EncodedPixel>(value) << shift;
    out = kFirst ? shifted : out | shifted;
}

// A row's values, read where they are needed.
struct GreyOf {
    const std::uint8_t* rgba;
    std::int32_t operator()(std::int32_t x) const {
        const std::uint8_t* pixel = rgba + std::size_t(x) * 4;
        return static_cast<std::int32_t>(EncodeGrey(pixel[0], pixel[1], pixel[2]));
    }
};
struct ByteOf {
    const std::uint8_t* bytes;  // the channel's byte of the first pixel
    std::int32_t operator()(std::int32_t x) const { return bytes[std::size_t(x) * 4]; }
};

// The diffusion of Floyd and Steinberg (sixteenths) or Atkinson (eighths):
// t = D·v + A, v' = floor((2t + D) / 2D) = (t + D/2) >> log2 D, clamped.
// What goes to the right on this row, and the sums of the row below that are
// not complete yet, stay in registers until the pixel that completes them.
template <Dither kMethod, bool kFirst, typename Read>
void DiffuseRow(Read read, int shift, EncodedPixel* __restrict out, std::int32_t width,
                const std::uint8_t* __restrict level, const std::int32_t* __restrict here,
                std::int32_t* __restrict below, std::int32_t* __restrict twoBelow) {
    constexpr bool kFloydSteinberg = kMethod == Dither::FloydSteinberg;
    constexpr int kShift = kFloydSteinberg ? 4 : 3;
    constexpr std::int32_t kHalf = (1 << kShift) / 2;
    std::int32_t right = 0;      // carried to x from the left
    std::int32_t farRight = 0;   // Atkinson: carried to x + 1 from x − 1
    std::int32_t belowLeft = 0;  // to (x − 1, y + 1), before this pixel's share
    std::int32_t belowHere = 0;  // to (x, y + 1), before this pixel's share
    for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t t = (read(x) << kShift) + here[x] + right;
        const std::int32_t v = std::clamp((t + kHalf) >> kShift, 0, 255);
        const std::int32_t chosen = level[v];
        const std::int32_t e = v - chosen;
        Put<kFirst>(out[x], chosen, shift);
        if constexpr (kFloydSteinberg) {
            right = 7 * e;
            below[x - 1] += belowLeft + 3 * e;
            belowLeft = belowHere + 5 * e;
            belowHere = e;
        } else {
            right = farRight + e;
            farRight = e;
            below[x - 1] += belowLeft + e;
            belowLeft = belowHere + e;
            belowHere = e;
            twoBelow[x] += e;
        }
    }
    below[width - 1] += belowLeft;
}

}  // namespace

std::vector<std::int32_t> BayerMatrix(std::int32_t tile) {
    std::vector<std::int32_t> matrix = {0};
    for (std::int32_t size = 1; size < tile; size *= 2) {
        std::vector<std::int32_t> next(std::size_t(4) * size * size);
        const std::int32_t corner[2][2] = {{0, 3}, {2, 1}};
        for (std::int32_t y = 0; y < 2 * size; ++y) {
            for (std::int32_t x = 0; x < 2 * size; ++x) {
                next[std::size_t(y) * 2 * size + x] =
                    4 * matrix[std::size_t(y % size) * size + x % size] +
                    corner[y / size][x / size];
            }
        }
        matrix = std::move(next);
    }
    return matrix;
}

namespace {

// The 8-bit value of level q of `bits` bits: its bits repeated down to the
// lowest bit.
int StandsFor(int q, int bits) {
    int value = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits) {
        value |= shift >= 0 ? q << shift : q >> -shift;
    }
    return value;
}

Quantiser LevelsOf(int bits) {
    Quantiser quantiser;
    for (int q = 0; q < 1 << bits; ++q) {
        quantiser.Levels.push_back(static_cast<std::uint8_t>(StandsFor(q, bits)));
    }
    return quantiser;
}

}  // namespace

Quantiser TruncatingQuantiser(int bits) {
    Quantiser quantiser = LevelsOf(bits);
    for (int v = 0; v < 256; ++v) {
        quantiser.Level[v] = quantiser.Levels[std::size_t(v >> (8 - bits))];
    }
    return quantiser;
}

Quantiser NearestQuantiser(int bits) {
    Quantiser quantiser = LevelsOf(bits);
    const int top = (1 << bits) - 1;
    for (int v = 0; v < 256; ++v) {
        quantiser.Level[v] = quantiser.Levels[std::size_t((v * top + 127) / 255)];
    }
    return quantiser;
}

Quantiser ThresholdQuantiser(int threshold) {
    Quantiser quantiser;
    quantiser.Levels = {0, 255};
    quantiser.Bias = 128 - threshold;
    for (int v = 0; v < 256; ++v) {
        quantiser.Level[v] = v >= threshold ? 255 : 0;
    }
    return quantiser;
}

namespace {

// What each value shows as in each cell of an ordered dither's tile. The
// threshold of cell B, (2·B + 1) / 2N² of the way between two levels, is
// scaled to the levels around the value, so a flat patch shows, over the
// tile, the mean nearest to its value that N² cells can make: between the
// levels e and e + d, a value e + r shows e + d in the cells where
// 2N²·r >= (2N² − 1 − 2·B)·d, in round(N²·r / d) of them.
std::vector<std::array<std::uint8_t, 256>> OrderedTable(const Quantiser& quantiser,
                                                        std::int32_t tile) {
    const std::vector<std::int32_t> matrix = BayerMatrix(tile);
    const std::int32_t cells = 2 * tile * tile;
    const std::vector<std::uint8_t>& levels = quantiser.Levels;
    std::vector<std::array<std::uint8_t, 256>> table(matrix.size());
    for (int v = 0; v < 256; ++v) {
        const std::int32_t moved = std::clamp(v + quantiser.Bias, 0, 255);
        std::size_t q = 0;
        while (q + 1 < levels.size() && levels[q + 1] <= moved) {
            ++q;
        }
        for (std::size_t cell = 0; cell < matrix.size(); ++cell) {
            std::uint8_t shown = levels[q];
            if (q + 1 < levels.size()) {
                const std::int32_t d = levels[q + 1] - levels[q];
                const std::int32_t r = moved - levels[q];
                if (cells * r >= (cells - 1 - 2 * matrix[cell]) * d) {
                    shown = levels[q + 1];
                }
            }
            table[cell][std::size_t(v)] = shown;
        }
    }
    return table;
}

}  // namespace

ChannelDither::ChannelDither(Dither method, const Quantiser& quantiser, std::int32_t width)
    : method_(method), quantiser_(quantiser), width_(width) {
    if (method == Dither::FloydSteinberg || method == Dither::Atkinson) {
        for (auto& row : carried_) {
            row.assign(std::size_t(width) + kLeftRoom + kRightRoom, 0);
        }
    } else if (method == Dither::Bayer4 || method == Dither::Bayer8) {
        tile_ = method == Dither::Bayer4 ? 4 : 8;
        ordered_ = OrderedTable(quantiser, tile_);
    }
}

void ChannelDither::Row(const std::uint8_t* rgba, int channel, bool first, int shift,
                        EncodedPixel* out, std::int32_t y) {
    if (channel == kGreyChannel) {
        first ? RowFrom<GreyOf, true>(GreyOf{rgba}, shift, out, y)
              : RowFrom<GreyOf, false>(GreyOf{rgba}, shift, out, y);
    } else {
        first ? RowFrom<ByteOf, true>(ByteOf{rgba + channel}, shift, out, y)
              : RowFrom<ByteOf, false>(ByteOf{rgba + channel}, shift, out, y);
    }
}

template <typename Read, bool kFirst>
void ChannelDither::RowFrom(Read read, int shift, EncodedPixel* out, std::int32_t y) {
    const std::uint8_t* level = quantiser_.Level.data();
    if (method_ == Dither::Bayer4 || method_ == Dither::Bayer8) {
        const std::array<std::uint8_t, 256>* cells =
            ordered_.data() + std::size_t(y % tile_) * tile_;
        for (std::int32_t x = 0; x < width_; ++x) {
            Put<kFirst>(out[x], cells[x % tile_][std::size_t(read(x))], shift);
        }
        return;
    }
    std::int32_t* here = carried_[0].data() + kLeftRoom;
    std::int32_t* below = carried_[1].data() + kLeftRoom;
    std::int32_t* twoBelow = carried_[2].data() + kLeftRoom;
    if (method_ == Dither::FloydSteinberg) {
        DiffuseRow<Dither::FloydSteinberg, kFirst>(read, shift, out, width_, level, here, below,
                                                   twoBelow);
    } else {
        DiffuseRow<Dither::Atkinson, kFirst>(read, shift, out, width_, level, here, below,
                                             twoBelow);
    }
    // The row below becomes this one; this one, emptied, the farthest.
    std::rotate(std::begin(carried_), std::begin(carried_) + 1, std::end(carried_));
    std::fill(carried_[2].begin(), carried_[2].end(), 0);
}

}  // namespace kestrin
