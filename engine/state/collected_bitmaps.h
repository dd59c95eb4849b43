#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/picture_options.h"
#include "state/pixel_format.h"

namespace kestrin {

// A converted bitmap kept for a header that is written once every input has
// been read (the c, each and xbm styles).
struct CollectedBitmap {
    std::string Name;          // as the BITMAP comment names it
    std::string Stem;          // the file name without its extension
    int Frame = 0;             // the frame of an animation, from 1; 0 for a still picture
    std::int32_t DelayMs = 0;  // how long that frame shows; 0 when not said
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Bytes;  // in the run's format and layout
    // The index formats: every entry of the palette, in PaletteFormat.
    std::vector<std::uint8_t> Palette;
};

// What such a header is made of.
struct CollectedHeader {
    std::string ArrayName;
    PixelFormat Format = PixelFormat::Rgb888;
    bool Words = false;       // rgb565 as uint16_t elements
    std::string CreatedLine;  // the prolog's second line, fixed when the run began
    std::vector<CollectedBitmap> Bitmaps;
    // Where the packed formats put their pixels, for the FORMAT comment.
    BitOrder Order = BitOrder::Msb;
    bool Pages = false;
    PixelFormat PaletteFormat = PixelFormat::Rgb565;  // the index formats' entries
    // Every frame of animations asked for: a table of how long each bitmap shows.
    bool Delays = false;
};

}  // namespace kestrin
