#pragma once

#include <cstdint>
#include <optional>

namespace kestrin {

// LVGL's colour formats of both versions; write/lvgl_formats tells what
// each one holds and how LVGL names and numbers it.
enum class LvglCf : std::uint8_t {
    // LVGL 9
    Rgb565,
    Rgb565Swapped,
    Rgb565A8,
    Argb8565,
    Rgb888,
    Argb8888,
    Xrgb8888,
    Argb8888Premultiplied,
    Al88,
    L8,
    A1,
    A2,
    A4,
    A8,
    I1,
    I2,
    I4,
    I8,
    Raw,
    RawAlpha,
    // LVGL 8
    TrueColor,
    TrueColorAlpha,
    TrueColorChromaKeyed,
    Indexed1Bit,
    Indexed2Bit,
    Indexed4Bit,
    Indexed8Bit,
    Alpha1Bit,
    Alpha2Bit,
    Alpha4Bit,
    Alpha8Bit,
    Raw8,
    RawAlpha8,
};

enum class LvglCompression { None, Rle, Lz4 };

// LVGL 8's LV_COLOR_DEPTH (with LV_COLOR_16_SWAP) that a .bin file is made for.
enum class LvglColorDepth { Depth8, Depth16, Depth16Swap, Depth32 };

// An LVGL image instead of a header: a C file of image descriptors, or one .bin file.
struct LvglOptions {
    int Version = 0;  // 9 or 8; 0: no LVGL image
    // Empty: by the fitted picture, the plain colour format when every pixel
    // is opaque, else the one with alpha.
    std::optional<LvglCf> Cf;
    int StrideAlign = 1;  // LVGL 9: each row's bytes a multiple of this
    LvglCompression Compression = LvglCompression::None;
    LvglColorDepth ColorDepth = LvglColorDepth::Depth16;  // LVGL 8 .bin files
    // LVGL 9: colours multiplied by alpha where the format takes it, for
    // renderers that blend without multiplying again.
    bool Premultiply = false;
    // With one picture the descriptor is the array name itself when one was given.
    bool NameGiven = false;
};

}  // namespace kestrin
