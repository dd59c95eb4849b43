#pragma once

#include <cstdint>

namespace kestrin {

using EncodedPixel = std::uint32_t;

// The grey weights, each the double nearest to its decimal.
inline constexpr double kRedWeight = 0.212655;
inline constexpr double kGreenWeight = 0.715158;
inline constexpr double kBlueWeight = 0.072187;

inline EncodedPixel EncodeColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return (EncodedPixel{red} << 16) | (EncodedPixel{green} << 8) | EncodedPixel{blue};
}

// The grey value computed step by step in 80-bit extended precision: each
// channel / 255 times its weight, summed red + green then + blue, rounded to
// double, times 255 in extended precision, truncated.
EncodedPixel GreyByExtendedArithmetic(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The same computation carried out on integers, for machines whose long
// double is not the 80-bit format. Bit for bit the same results.
EncodedPixel GreyBySoftExtended(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The grey value of a pixel. The weighted sum lies within 1e-13 of
// (212655 r + 715158 g + 72187 b) / 10^6, so its integer part can be read off
// that exact integer unless the quotient is a whole number; only then does the
// outcome hang on the roundings, and the full computation decides.
inline EncodedPixel EncodeGrey(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::uint32_t scaled = 212655u * red + 715158u * green + 72187u * blue;
    if (scaled % 1000000u != 0) {
        return scaled / 1000000u;
    }
    return GreyByExtendedArithmetic(red, green, blue);
}

}  // namespace kestrin
