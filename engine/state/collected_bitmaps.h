#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "state/pixel_format.h"

namespace kestrin {

// A converted bitmap kept for a header that is written once every input has
// been read (the c, each and xbm styles).
struct CollectedBitmap {
    std::string Name;  // as the BITMAP comment names it
    std::string Stem;  // the file name without its extension
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Bytes;  // in the run's format and layout
};

// What such a header is made of.
struct CollectedHeader {
    std::string ArrayName;
    PixelFormat Format = PixelFormat::Rgb888;
    bool Words = false;       // rgb565 as uint16_t elements
    std::string CreatedLine;  // the prolog's second line, fixed when the run began
    std::vector<CollectedBitmap> Bitmaps;
};

}  // namespace kestrin
