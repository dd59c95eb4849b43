#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "state/pixel_encoding.h"

namespace kestrin {

// How a pixel becomes bytes of the output. The window offers the first two;
// the others serve the displays small programs drive: 16-bit and 8-bit colour
// panels and 1-bit monochrome ones.
enum class PixelFormat {
    Rgb888,    // red, green, blue
    Grey8,     // the grey value
    Rgb565,    // 5-6-5 bits, high byte first
    Rgb565Le,  // 5-6-5 bits, low byte first
    Rgb332,    // 3-3-2 bits
    Mono1,     // one bit per pixel, set where the grey value is 128 or more
    Grey4,     // the grey value's top 4 bits, two pixels a byte
    Grey2,     // the grey value's top 2 bits, four pixels a byte
    Alpha8,    // the alpha byte, 255 for pictures without alpha
    Alpha1,    // one bit per pixel, set where alpha is 128 or more
    File,      // the input file's own bytes, undecoded
    Index1,    // a palette of 2 colours and each pixel's index in it, 1 bit
    Index2,    // the same with 4 colours, 2 bits
    Index4,    // 16 colours, 4 bits
    Index8,    // 256 colours, a byte
};

// The bits of a pixel's palette index; 0 for the formats without a palette.
inline int IndexBits(PixelFormat format) {
    switch (format) {
        case PixelFormat::Index1:
            return 1;
        case PixelFormat::Index2:
            return 2;
        case PixelFormat::Index4:
            return 4;
        case PixelFormat::Index8:
            return 8;
        default:
            return 0;
    }
}

// The format for a name as the command line takes it ("rgb565", ...).
std::optional<PixelFormat> PixelFormatNamed(std::string_view name);
// Its name as the command line takes it.
std::string_view PixelFormatName(PixelFormat format);

// Whether the reader has to keep the pixels in colour; otherwise it keeps
// their grey values.
inline bool ReadsColour(PixelFormat format) {
    return format != PixelFormat::Grey8 && format != PixelFormat::Mono1 &&
           format != PixelFormat::Grey4 && format != PixelFormat::Grey2;
}

// Whether the format's values come from the alpha channel.
inline bool ReadsAlpha(PixelFormat format) {
    return format == PixelFormat::Alpha8 || format == PixelFormat::Alpha1;
}

// The comment line of a header that names the format.
const char* FormatCommentLine(PixelFormat format);

// The values on a full data line of a header: those of ten pixels, or ten
// bytes of eight pixels each for Mono1.
int ValuesPerLine(PixelFormat format);

inline std::uint16_t Rgb565Value(EncodedPixel colour) {
    const std::uint32_t red = (colour >> 16) & 0xFF;
    const std::uint32_t green = (colour >> 8) & 0xFF;
    const std::uint32_t blue = colour & 0xFF;
    return static_cast<std::uint16_t>((red >> 3) << 11 | (green >> 2) << 5 | (blue >> 3));
}

inline std::uint8_t Rgb332Value(EncodedPixel colour) {
    const std::uint32_t red = (colour >> 16) & 0xFF;
    const std::uint32_t green = (colour >> 8) & 0xFF;
    const std::uint32_t blue = colour & 0xFF;
    return static_cast<std::uint8_t>((red & 0xE0) | (green & 0xE0) >> 3 | (blue >> 6));
}

}  // namespace kestrin
