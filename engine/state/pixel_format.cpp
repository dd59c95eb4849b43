/*
 * Maps pixel formats to their names and back, and supplies the two things about a format that
 * header text needs: its comment line and how many values fill a data line. Both name lookups walk
 * the same table, so a name that parses always prints back unchanged. A new format needs a row in
 * that table and a case in FormatCommentLine; ValuesPerLine needs one only where ten values a line
 * is wrong.
 */
#include "state/pixel_format.h"

namespace kestrin {

namespace {

struct Named {
    std::string_view name;
    PixelFormat format;
};
// The views point at string literals, so a name handed out by PixelFormatName stays valid for the
// whole program.
constexpr Named kNames[] = {
    {"rgb888", PixelFormat::Rgb888}, {"grey8", PixelFormat::Grey8},
    {"rgb565", PixelFormat::Rgb565}, {"rgb565le", PixelFormat::Rgb565Le},
    {"rgb332", PixelFormat::Rgb332}, {"mono1", PixelFormat::Mono1},
    {"grey4", PixelFormat::Grey4},   {"grey2", PixelFormat::Grey2},
    {"alpha8", PixelFormat::Alpha8}, {"alpha1", PixelFormat::Alpha1},
    {"file", PixelFormat::File},     {"index1", PixelFormat::Index1},
    {"index2", PixelFormat::Index2}, {"index4", PixelFormat::Index4},
    {"index8", PixelFormat::Index8},
};

}  // namespace

std::optional<PixelFormat> PixelFormatNamed(std::string_view name) {
    for (const Named& named : kNames) {
        // The match is exact and case-sensitive: "rgb565" is found, "RGB565" is not.
        if (named.name == name) {
            return named.format;
        }
    }
    return std::nullopt;
}

std::string_view PixelFormatName(PixelFormat format) {
    for (const Named& named : kNames) {
        if (named.format == format) {
            return named.name;
        }
    }
    // Reached only by a value outside the enumeration, since every enumerator has a row.
    return {};
}

const char* FormatCommentLine(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb888:
            return "/* FORMAT = RGB888 Color */";
        case PixelFormat::Grey8:
            return "/* FORMAT = Monochrome */";
        case PixelFormat::Rgb565:
            return "/* FORMAT = RGB565 Color, high byte first */";
        case PixelFormat::Rgb565Le:
            return "/* FORMAT = RGB565 Color, low byte first */";
        case PixelFormat::Rgb332:
            return "/* FORMAT = RGB332 Color */";
        case PixelFormat::Mono1:
            return "/* FORMAT = Monochrome, 1 bit per pixel */";
        case PixelFormat::Grey4:
            return "/* FORMAT = Grey, 4 bits per pixel */";
        case PixelFormat::Grey2:
            return "/* FORMAT = Grey, 2 bits per pixel */";
        case PixelFormat::Alpha8:
            return "/* FORMAT = Alpha, 8 bits per pixel */";
        case PixelFormat::Alpha1:
            return "/* FORMAT = Alpha, 1 bit per pixel */";
        case PixelFormat::File:
            return "/* FORMAT = File bytes */";
        case PixelFormat::Index1:
            return "/* FORMAT = Palette index, 1 bit per pixel */";
        case PixelFormat::Index2:
            return "/* FORMAT = Palette index, 2 bits per pixel */";
        case PixelFormat::Index4:
            return "/* FORMAT = Palette index, 4 bits per pixel */";
        case PixelFormat::Index8:
            return "/* FORMAT = Palette index, 8 bits per pixel */";
    }
    // With no default label above, a compiler can warn when a new enumerator lacks its case.
    return "";
}

// Ten pixels take 10 x 3 = 30 bytes in Rgb888 and 10 x 2 = 20 in the 565 formats. The default of
// ten means ten bytes, which for Grey4 is twenty pixels.
int ValuesPerLine(PixelFormat format) {
    switch (format) {
        case PixelFormat::Rgb888:
            return 30;
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb565Le:
            return 20;
        default:
            break;
    }
    return 10;
}

}  // namespace kestrin
