/*
 * Reduces one colour channel to the levels of a Quantiser, a row at a time and in place. Error
 * diffusion keeps three rows of carried errors between calls to Row, so its rows must come once
 * each, from the top down. The Bayer methods keep only a table of offsets made in the constructor
 * and find their row in it by y, so their rows may come in any order.
 */
#include "dither.h"

#include <algorithm>
#include <utility>

namespace kestrin {

namespace {

// Room for the positions left and right of a row that errors are carried to
// and dropped from.
constexpr std::int32_t kLeftRoom = 1;
// Atkinson carries to x + 2, which at the last pixel is two places past the row.
constexpr std::int32_t kRightRoom = 2;

// The N x N Bayer matrix: B1 = [0], B2n = [[4Bn, 4Bn+2], [4Bn+3, 4Bn+1]].
std::vector<std::int32_t> Bayer(std::int32_t n) {
    // Each pass doubles the side. In the 4 x 4 matrix, row 1, column 2 takes 4 * 3 from row 1,
    // column 0 of the 2 x 2 one and adds the corner 2, giving 14.
    std::vector<std::int32_t> matrix = {0};
    for (std::int32_t size = 1; size < n; size *= 2) {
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
    return matrix;
}

// The diffusion of Floyd and Steinberg (sixteenths) or Atkinson (eighths):
// t = D·v + A, v' = floor((2t + D) / 2D) = (t + D/2) >> log2 D, clamped.
template <Dither kMethod>
void DiffuseRow(std::uint8_t* values, std::int32_t width, const Quantiser& quantiser,
                std::int32_t* here, std::int32_t* below, std::int32_t* twoBelow) {
    constexpr int kShift = kMethod == Dither::FloydSteinberg ? 4 : 3;
    constexpr std::int32_t kHalf = (1 << kShift) / 2;
    const std::uint8_t* level = quantiser.Level.data();
    for (std::int32_t x = 0; x < width; ++x) {
        // The carried errors are whole numbers of sixteenths or eighths, so nothing is lost until
        // the shift. With Floyd and Steinberg, value 100 and carry 24 make t = 1624 and v = (1624
        // + 8) >> 4 = 102.
        const std::int32_t t = (std::int32_t{values[x]} << kShift) + here[x];
        const std::int32_t v = std::clamp((t + kHalf) >> kShift, 0, 255);
        const std::int32_t chosen = level[v];
        // The error is taken from the clamped value, so what the clamp cut off is not carried on.
        const std::int32_t e = v - chosen;
        values[x] = static_cast<std::uint8_t>(chosen);
        if constexpr (kMethod == Dither::FloydSteinberg) {
            // The shares 7, 3, 5 and 1 make up the full sixteen, so the whole error is passed on.
            here[x + 1] += 7 * e;
            below[x - 1] += 3 * e;
            below[x] += 5 * e;
            below[x + 1] += e;
        } else {
            // Six shares of an eighth each: a quarter of the error is dropped on purpose by this
            // method.
            here[x + 1] += e;
            here[x + 2] += e;
            below[x - 1] += e;
            below[x] += e;
            below[x + 1] += e;
            twoBelow[x] += e;
        }
    }
}

}  // namespace

Quantiser TruncatingQuantiser(int bits) {
    Quantiser quantiser;
    quantiser.Step = 1 << (8 - bits);
    for (int v = 0; v < 256; ++v) {
        // The level's bits repeated down to the lowest bit.
        const int q = v >> (8 - bits);
        int value = 0;
        // With 5 bits, v = 176 gives q = 22; the shifts 3 and -2 make 176 | 5 = 181. This way the
        // highest level reaches 255 and the lowest stays 0.
        for (int shift = 8 - bits; shift > -bits; shift -= bits) {
            value |= shift >= 0 ? q << shift : q >> -shift;
        }
        quantiser.Level[v] = static_cast<std::uint8_t>(value);
    }
    return quantiser;
}

Quantiser ThresholdQuantiser(int threshold) {
    Quantiser quantiser;
    // The two levels lie a full range apart, so the Bayer offsets spread over nearly all of it.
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
            // Zeros, as the first row receives no errors.
            row.assign(std::size_t(width) + kLeftRoom + kRightRoom, 0);
        }
    } else if (method == Dither::Bayer4 || method == Dither::Bayer8) {
        tile_ = method == Dither::Bayer4 ? 4 : 8;
        // floor((2·B + 1)·s / 2N²) − s/2
        const std::int32_t s = quantiser.Step;
        offsets_ = Bayer(tile_);
        for (std::int32_t& offset : offsets_) {
            // Centres the offsets around zero. For a 4 x 4 tile and step 8 they run from 0 - 4 =
            // -4 to 7 - 4 = 3, about half a step either way.
            offset = (2 * offset + 1) * s / (2 * tile_ * tile_) - s / 2;
        }
    }
}

void ChannelDither::Row(std::uint8_t* values, std::int32_t y) {
    switch (method_) {
        case Dither::FloydSteinberg:
        case Dither::Atkinson:
            Diffuse(values);
            break;
        case Dither::Bayer4:
        case Dither::Bayer8:
            Ordered(values, y);
            break;
        // The values stay as they are and are not brought to the quantiser's levels.
        case Dither::None:
            break;
    }
}

// The pointers start past the left room, so index -1 is valid. They are fetched anew for each row
// because the rotation below moves the buffers.
void ChannelDither::Diffuse(std::uint8_t* values) {
    std::int32_t* here = carried_[0].data() + kLeftRoom;
    std::int32_t* below = carried_[1].data() + kLeftRoom;
    std::int32_t* twoBelow = carried_[2].data() + kLeftRoom;
    if (method_ == Dither::FloydSteinberg) {
        DiffuseRow<Dither::FloydSteinberg>(values, width_, quantiser_, here, below, twoBelow);
    } else {
        DiffuseRow<Dither::Atkinson>(values, width_, quantiser_, here, below, twoBelow);
    }
    // The row below becomes this one; this one, emptied, the farthest.
    std::rotate(std::begin(carried_), std::begin(carried_) + 1, std::end(carried_));
    std::fill(carried_[2].begin(), carried_[2].end(), 0);
}

void ChannelDither::Ordered(std::uint8_t* values, std::int32_t y) {
    const std::int32_t* offsets = offsets_.data() + std::size_t(y % tile_) * tile_;
    const std::uint8_t* level = quantiser_.Level.data();
    for (std::int32_t x = 0; x < width_; ++x) {
        // The clamp keeps the index within the 256 levels, since an offset can push a value past
        // either end.
        values[x] = level[std::clamp(values[x] + offsets[x % tile_], 0, 255)];
    }
}

}  // namespace kestrin
