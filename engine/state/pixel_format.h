#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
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
    // E-paper colour panels: each pixel the nearest of the panel's inks, as
    // the panel's drivers take it (PanelOf tells the inks and codes).
    PanelBw,        // black and white, one plane of 1 bit
    PanelBwr,       // black, white, red: a black plane and a colour plane of 1 bit
    PanelBwy,       // black, white, yellow: the same
    PanelBwry,      // black, white, yellow, red: 2-bit codes
    PanelAcep7,     // seven colours: 4-bit codes
    PanelSpectra6,  // six colours: 4-bit codes of their own
};

// What a format is, for every stage that has to know: the reader, the
// quantiser, the packer, the writer and the front ends' rules.
struct PixelFormatTraits {
    PixelFormat Format;
    std::string_view Name;    // as the command line takes it ("rgb565", ...)
    const char* CommentLine;  // the header's line that names it
    int Bits;                 // of one pixel in the output
    // Bytes of one pixel of a format that is not packed (0 for those that are).
    int Bytes;
    bool Packed;       // rows start a byte; the pixels share bytes, Bits each
    bool Indexed;      // a palette first, then each pixel's index of Bits
    bool ReadsColour;  // the reader keeps colours, else grey values
    bool ReadsAlpha;   // the values come from the alpha channel
    bool Inverts;      // --invert flips every stored level
    bool Dithers;      // --dither can change a value
    bool HasBitOrder;  // --bit-order places the leftmost pixel
    bool HasPages;     // --pages gives vertical bytes of 8 rows
    // The values on a full data line of a header: those of ten pixels, or
    // ten bytes for the packed formats.
    int ValuesPerLine;
};

// In the order of PixelFormat, which TraitsOf relies on.
inline constexpr PixelFormatTraits kPixelFormats[] = {
    // clang-format off
    // format                name        comment line                                         bits bytes packed index colour alpha invert dither order pages line
    {PixelFormat::Rgb888,   "rgb888",   "/* FORMAT = RGB888 Color */",                        24, 3, false, false, true,  false, false, false, false, false, 30},
    {PixelFormat::Grey8,    "grey8",    "/* FORMAT = Monochrome */",                           8, 1, false, false, false, false, false, false, false, false, 10},
    {PixelFormat::Rgb565,   "rgb565",   "/* FORMAT = RGB565 Color, high byte first */",       16, 2, false, false, true,  false, false, true,  false, false, 20},
    {PixelFormat::Rgb565Le, "rgb565le", "/* FORMAT = RGB565 Color, low byte first */",        16, 2, false, false, true,  false, false, true,  false, false, 20},
    {PixelFormat::Rgb332,   "rgb332",   "/* FORMAT = RGB332 Color */",                         8, 1, false, false, true,  false, false, true,  false, false, 10},
    {PixelFormat::Mono1,    "mono1",    "/* FORMAT = Monochrome, 1 bit per pixel */",          1, 0, true,  false, false, false, true,  true,  true,  true,  10},
    {PixelFormat::Grey4,    "grey4",    "/* FORMAT = Grey, 4 bits per pixel */",               4, 0, true,  false, false, false, true,  true,  true,  false, 10},
    {PixelFormat::Grey2,    "grey2",    "/* FORMAT = Grey, 2 bits per pixel */",               2, 0, true,  false, false, false, true,  true,  true,  false, 10},
    {PixelFormat::Alpha8,   "alpha8",   "/* FORMAT = Alpha, 8 bits per pixel */",              8, 1, false, false, true,  true,  false, false, false, false, 10},
    {PixelFormat::Alpha1,   "alpha1",   "/* FORMAT = Alpha, 1 bit per pixel */",               1, 0, true,  false, true,  true,  false, false, true,  true,  10},
    {PixelFormat::File,     "file",     "/* FORMAT = File bytes */",                           8, 1, false, false, true,  false, false, false, false, false, 10},
    {PixelFormat::Index1,   "index1",   "/* FORMAT = Palette index, 1 bit per pixel */",       1, 0, true,  true,  true,  false, false, true,  true,  false, 10},
    {PixelFormat::Index2,   "index2",   "/* FORMAT = Palette index, 2 bits per pixel */",      2, 0, true,  true,  true,  false, false, true,  true,  false, 10},
    {PixelFormat::Index4,   "index4",   "/* FORMAT = Palette index, 4 bits per pixel */",      4, 0, true,  true,  true,  false, false, true,  true,  false, 10},
    {PixelFormat::Index8,   "index8",   "/* FORMAT = Palette index, 8 bits per pixel */",      8, 0, true,  true,  true,  false, false, true,  false, false, 10},
    {PixelFormat::PanelBw,       "bw",       "/* FORMAT = E-paper bw: black, white; 1 bit per pixel, 1 = white */", 1, 0, true, false, true, false, false, true, false, false, 10},
    {PixelFormat::PanelBwr,      "bwr",      "/* FORMAT = E-paper bwr: black plane, then red plane; 1 bit per pixel, 0 = ink, 1 = white */", 1, 0, true, false, true, false, false, true, false, false, 10},
    {PixelFormat::PanelBwy,      "bwy",      "/* FORMAT = E-paper bwy: black plane, then yellow plane; 1 bit per pixel, 0 = ink, 1 = white */", 1, 0, true, false, true, false, false, true, false, false, 10},
    {PixelFormat::PanelBwry,     "bwry",     "/* FORMAT = E-paper bwry: 2 bits per pixel, black 0, white 1, yellow 2, red 3 */", 2, 0, true, false, true, false, false, true, false, false, 10},
    {PixelFormat::PanelAcep7,    "acep7",    "/* FORMAT = E-paper acep7: 4 bits per pixel, black 0, white 1, green 2, blue 3, red 4, yellow 5, orange 6 */", 4, 0, true, false, true, false, false, true, false, false, 10},
    {PixelFormat::PanelSpectra6, "spectra6", "/* FORMAT = E-paper spectra6: 4 bits per pixel, black 0, white 1, yellow 2, red 3, blue 5, green 6 */", 4, 0, true, false, true, false, false, true, false, false, 10},
    // clang-format on
};

constexpr bool InFormatOrder() {
    int position = 0;
    for (const PixelFormatTraits& traits : kPixelFormats) {
        if (static_cast<int>(traits.Format) != position++) {
            return false;
        }
    }
    return static_cast<int>(PixelFormat::PanelSpectra6) + 1 == position;
}
static_assert(InFormatOrder(), "kPixelFormats has one row per PixelFormat, in its order");

constexpr const PixelFormatTraits& TraitsOf(PixelFormat format) {
    return kPixelFormats[static_cast<int>(format)];
}

// The bits of a pixel's palette index; 0 for the formats without a palette.
constexpr int IndexBits(PixelFormat format) {
    return TraitsOf(format).Indexed ? TraitsOf(format).Bits : 0;
}

// An e-paper panel's inks, in index order (the order the panel's drivers
// number them), and how each is stored: in one plane as its code of Bits
// bits, or, for the two-plane panels, 0 in the black plane for black and 0
// in the colour plane for the colour ink, every other bit 1. Index 1 is
// white, which pads a row's last byte: the drivers send whole bytes.
struct PanelTraits {
    PixelFormat Format;
    int Planes;
    int Inks;
    std::uint32_t Ink[7];  // 0xRRGGBB
    std::uint8_t Code[7];  // one-plane panels: the code of each ink
};

inline constexpr int kPanelWhite = 1;

inline constexpr PanelTraits kPanels[] = {
    // clang-format off
    {PixelFormat::PanelBw,       1, 2, {0x000000, 0xFFFFFF},                     {0, 1}},
    {PixelFormat::PanelBwr,      2, 3, {0x000000, 0xFFFFFF, 0xFF0000},           {0, 1, 2}},
    {PixelFormat::PanelBwy,      2, 3, {0x000000, 0xFFFFFF, 0xFFFF00},           {0, 1, 2}},
    {PixelFormat::PanelBwry,     1, 4, {0x000000, 0xFFFFFF, 0xFFFF00, 0xFF0000}, {0, 1, 2, 3}},
    {PixelFormat::PanelAcep7,    1, 7, {0x000000, 0xFFFFFF, 0x00FF00, 0x0000FF, 0xFF0000, 0xFFFF00, 0xFF8000},
                                       {0, 1, 2, 3, 4, 5, 6}},
    {PixelFormat::PanelSpectra6, 1, 6, {0x000000, 0xFFFFFF, 0xFFFF00, 0xFF0000, 0x0000FF, 0x00FF00},
                                       {0, 1, 2, 3, 5, 6}},
    // clang-format on
};

constexpr bool IsPanel(PixelFormat format) {
    return format >= PixelFormat::PanelBw && format <= PixelFormat::PanelSpectra6;
}

constexpr bool PanelsInFormatOrder() {
    int position = static_cast<int>(PixelFormat::PanelBw);
    for (const PanelTraits& panel : kPanels) {
        if (static_cast<int>(panel.Format) != position++) {
            return false;
        }
    }
    return static_cast<int>(PixelFormat::PanelSpectra6) + 1 == position;
}
static_assert(PanelsInFormatOrder(), "kPanels has one row per panel format, in its order");

// The panel's row; only for a format of which IsPanel holds.
constexpr const PanelTraits& PanelOf(PixelFormat format) {
    return kPanels[static_cast<int>(format) - static_cast<int>(PixelFormat::PanelBw)];
}

// The format for a name as the command line takes it ("rgb565", ...).
std::optional<PixelFormat> PixelFormatNamed(std::string_view name);
// Its name as the command line takes it; empty for a value that is no format.
constexpr std::string_view PixelFormatName(PixelFormat format) {
    const auto index = static_cast<std::size_t>(format);
    return index < std::size(kPixelFormats) ? kPixelFormats[index].Name : std::string_view();
}

// Whether the reader has to keep the pixels in colour; otherwise it keeps
// their grey values.
constexpr bool ReadsColour(PixelFormat format) {
    return TraitsOf(format).ReadsColour;
}

// Whether the format's values come from the alpha channel.
constexpr bool ReadsAlpha(PixelFormat format) {
    return TraitsOf(format).ReadsAlpha;
}

// The comment line of a header that names the format.
constexpr const char* FormatCommentLine(PixelFormat format) {
    return TraitsOf(format).CommentLine;
}

constexpr int ValuesPerLine(PixelFormat format) {
    return TraitsOf(format).ValuesPerLine;
}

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
