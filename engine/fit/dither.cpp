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

std::vector<std::int32_t> BayerOffsets(std::int32_t tile, std::int32_t spread) {
    std::vector<std::int32_t> matrix = {0};
    for (std::int32_t size = 1; size < tile; size *= 2) {
        std::vector<std::int32_t> next(std::size_t(4) * size * size);
        const std::int32_t corner[2][2] = {{0, 2}, {3, 1}};
        for (std::int32_t y = 0; y < 2 * size; ++y) {
            for (std::int32_t x = 0; x < 2 * size; ++x) {
                next[std::size_t(y) * 2 * size + x] =
                    4 * matrix[std::size_t(y % size) * size + x % size] +
                    corner[y / size][x / size];
            }
        }
        matrix = std::move(next);
    }
    for (std::int32_t& offset : matrix) {
        offset = (2 * offset + 1) * spread / (2 * tile * tile) - spread / 2;
    }
    return matrix;
}

Quantiser TruncatingQuantiser(int bits) {
    Quantiser quantiser;
    quantiser.Step = 1 << (8 - bits);
    for (int v = 0; v < 256; ++v) {
        // The level's bits repeated down to the lowest bit.
        const int q = v >> (8 - bits);
        int value = 0;
        for (int shift = 8 - bits; shift > -bits; shift -= bits) {
            value |= shift >= 0 ? q << shift : q >> -shift;
        }
        quantiser.Level[v] = static_cast<std::uint8_t>(value);
    }
    return quantiser;
}

Quantiser ThresholdQuantiser(int threshold) {
    Quantiser quantiser;
    quantiser.Step = 256;
    for (int v = 0; v < 256; ++v) {
        quantiser.Level[v] = v >= threshold ? 255 : 0;
    }
    return quantiser;
}

ChannelDither::ChannelDither(Dither method, const Quantiser& quantiser, std::int32_t width)
    : method_(method), quantiser_(quantiser), width_(width) {
    if (method == Dither::FloydSteinberg || method == Dither::Atkinson) {
        for (auto& row : carried_) {
            row.assign(std::size_t(width) + kLeftRoom + kRightRoom, 0);
        }
    } else if (method == Dither::Bayer4 || method == Dither::Bayer8) {
        tile_ = method == Dither::Bayer4 ? 4 : 8;
        offsets_ = BayerOffsets(tile_, quantiser.Step);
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
        const std::int32_t* offsets = offsets_.data() + std::size_t(y % tile_) * tile_;
        for (std::int32_t x = 0; x < width_; ++x) {
            Put<kFirst>(out[x], level[std::clamp(read(x) + offsets[x % tile_], 0, 255)], shift);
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
