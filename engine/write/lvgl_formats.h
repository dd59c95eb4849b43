#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "state/lvgl_options.h"
#include "state/pixel_format.h"

namespace kestrin {

// The bytes of one pixel in an LVGL image.
enum class LvglPixel {
    Rgb565,              // the 16-bit value, low byte first
    Rgb565Swapped,       // high byte first
    Rgb565A8,            // an RGB565 plane, then an A8 plane of half its stride
    Rgb565Alpha,         // ARGB8565 and LVGL 8: RGB565 low byte first, then alpha
    Rgb565SwappedAlpha,  // LVGL 8: high byte first, then alpha
    Rgb332,              // LVGL 8 at depth 8
    Rgb332Alpha,         // LVGL 8 at depth 8, then alpha
    Bgr,                 // RGB888
    Bgrx,                // XRGB8888 and LVGL 8 at depth 32: B, G, R, 0xFF
    Bgra,                // straight alpha
    BgraPremultiplied,   // colour times alpha
    GreyAlpha,           // AL88: grey, then alpha
    Grey,                // L8
    AlphaBits,           // A1 to A8: alpha's top bits, leftmost pixel highest
    IndexBits,           // I1 to I8: a palette, then indices packed as AlphaBits
    File,                // RAW: the input file's bytes
};

// One colour format as LVGL names and numbers it, and what it keeps.
struct LvglFormat {
    LvglCf Cf;
    const char* Name;
    int Version;
    std::uint8_t Id;  // the header's cf value
    LvglPixel Pixel;  // LVGL 8's true colour: at LV_COLOR_DEPTH 16, see PixelAt
    int Bits;         // AlphaBits and IndexBits: the bits of a pixel
    // Keeps the picture's alpha, straight; the others are laid over the background.
    bool Alpha;
    // Where --dither can change a value: colour channels that lose bits, or indices.
    bool Dithers;
    // Where --premultiply applies: colour (or the palette's colours) beside alpha.
    bool Premultiplies;
};

// Every format, LVGL 9's then LVGL 8's.
const LvglFormat& LvglFormatOf(LvglCf cf);

// The format of `version` named `name` in any case, or nullopt.
std::optional<LvglCf> LvglCfNamed(std::string_view name, int version);

// The names of `version`'s formats, comma-separated, for a usage error.
const char* LvglCfNames(int version);

// The same of the formats that --premultiply applies to.
const char* LvglPremultipliedCfNames();

// The format chosen for a picture: the one asked for, else the plain colour
// format when every pixel is opaque and the one with alpha otherwise; with
// --premultiply, ARGB8888 becomes ARGB8888_PREMULTIPLIED.
LvglCf LvglCfFor(const LvglOptions& options, bool opaque);

// Whether the picture's colours are multiplied by alpha (LVGL's flag).
bool LvglPremultiplied(const LvglOptions& options, const LvglFormat& format);

// LVGL 8's true colour formats hold one layout per LV_COLOR_DEPTH; the others one.
bool HasLayoutPerDepth(const LvglFormat& format);
LvglPixel PixelAt(const LvglFormat& format, LvglColorDepth depth);

// Bits of one pixel (of the first plane); 8 for a file's bytes.
int PixelBits(LvglPixel pixel, int bits);

// How the values of the pixel store are computed for a pixel layout: the
// pixel format whose rule gives the colour, grey or alpha; and whether alpha
// goes into the value's top byte besides.
PixelFormat ValueFormatOf(LvglPixel pixel);
bool StoresAlpha(LvglPixel pixel);

}  // namespace kestrin
