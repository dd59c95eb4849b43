#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "state/picture_options.h"
#include "state/pixel_encoding.h"

namespace kestrin {

// How one channel's 8-bit values fall to the levels a format keeps: Level[v]
// is the 8-bit value e(q) that the level q of v stands for (its bits
// repeated), so that the writer's truncation of it gives q back. Step is the
// distance between levels, 256 for one bit.
struct Quantiser {
    std::array<std::uint8_t, 256> Level{};
    int Step = 256;
};

// Levels of `bits` bits (2 to 6), chosen by truncation.
Quantiser TruncatingQuantiser(int bits);
// One bit, set from `threshold` up.
Quantiser ThresholdQuantiser(int threshold);

// The offsets an ordered dither adds within a tile x tile cell (4 or 8),
// row by row: floor((2·B + 1)·spread / 2N²) − spread/2 for the Bayer matrix
// B1 = [0], B2n = [[4Bn, 4Bn+2], [4Bn+3, 4Bn+1]]. The channel formats take
// the distance between their levels as the spread, the palettes a typical
// distance between their entries.
std::vector<std::int32_t> BayerOffsets(std::int32_t tile, std::int32_t spread);

// Where a channel's values come from: the grey value of each RGBA pixel, or
// one of its bytes.
inline constexpr int kGreyChannel = -1;

// Dithers one channel of a picture, row by row from the top, each row left
// to right; the error a pixel leaves is carried to the rows below, so the
// rows must come in order.
class ChannelDither {
  public:
    ChannelDither(Dither method, const Quantiser& quantiser, std::int32_t width);

    // Row y of RGBA pixels: each pixel's value (its grey value, or byte
    // `channel`) falls to a level, whose 8-bit value, shifted left by
    // `shift`, is put into out[x] (the first channel of a pixel) or added to
    // what is there.
    void Row(const std::uint8_t* rgba, int channel, bool first, int shift, EncodedPixel* out,
             std::int32_t y);

  private:
    template <typename Read, bool kFirst>
    void RowFrom(Read read, int shift, EncodedPixel* out, std::int32_t y);

    Dither method_;
    Quantiser quantiser_;
    std::int32_t width_;
    // Error diffusion: the sums carried to this row and the two below it,
    // each with room for one position left and two right of the picture.
    std::vector<std::int32_t> carried_[3];
    // Ordered: the offsets of an N x N tile, row by row.
    std::vector<std::int32_t> offsets_;
    std::int32_t tile_ = 0;
};

}  // namespace kestrin
