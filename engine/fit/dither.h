#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "state/picture_options.h"
#include "state/pixel_encoding.h"

namespace kestrin {

// How one channel's 8-bit values fall to the levels a format keeps: Level[v]
// is the 8-bit value e(q) that the level q of v stands for (its bits
// repeated), so that the writer's truncation of it gives q back. Levels holds
// every e(q) in ascending order, for the ordered dithers, which first add
// Bias to a value (mono1's threshold moves the tone by it).
struct Quantiser {
    std::array<std::uint8_t, 256> Level{};
    std::vector<std::uint8_t> Levels;
    std::int32_t Bias = 0;
};

// Levels of `bits` bits (2 to 8), chosen by truncation.
Quantiser TruncatingQuantiser(int bits);
// Levels of `bits` bits chosen by nearness: q = (v·(2^bits − 1) + 127) / 255.
Quantiser NearestQuantiser(int bits);
// One bit, set from `threshold` up.
Quantiser ThresholdQuantiser(int threshold);

// The Bayer matrix of a tile x tile cell (1, 2, 4 or 8), row by row:
// B1 = [0], B2n = [[4Bn, 4Bn+3], [4Bn+2, 4Bn+1]].
std::vector<std::int32_t> BayerMatrix(std::int32_t tile);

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
    // Ordered: for each cell of the N x N tile, row by row, the 8-bit value
    // each value shows as there.
    std::vector<std::array<std::uint8_t, 256>> ordered_;
    std::int32_t tile_ = 0;
};

}  // namespace kestrin
