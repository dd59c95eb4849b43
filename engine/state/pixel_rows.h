#pragma once

#include <cstdint>

#include "state/pixel_encoding.h"

namespace kestrin {

// A row of pixels as the file stores them (blue, green, red), encoded into
// `out` in one go: for front ends that need no pump between pixels. The same
// values as EncodeColor and EncodeGrey pixel by pixel.
void EncodeColorRow(const std::uint8_t* bgr, std::int32_t width, EncodedPixel* out);
void EncodeGreyRow(const std::uint8_t* bgr, std::int32_t width, EncodedPixel* out);

// Encoded pixels as the bytes of the binary file: red, green, blue for
// colours, the value alone for grey values.
void ColorBytes(const EncodedPixel* pixels, std::int32_t count, std::uint8_t* out);
void GreyBytes(const EncodedPixel* pixels, std::int32_t count, std::uint8_t* out);

}  // namespace kestrin
