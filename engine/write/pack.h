#pragma once

#include <cstdint>
#include <functional>

#include "state/palette.h"
#include "state/picture_options.h"
#include "state/pixel_format.h"
#include "state/run_state.h"

namespace kestrin {

// How a bitmap's values become the bytes a display library reads.
struct PackLayout {
    PixelFormat Format = PixelFormat::Rgb888;
    BitOrder Order = BitOrder::Msb;  // packed formats: where the leftmost pixel goes
    bool Pages = false;              // one-bit formats: vertical bytes of 8 rows
    bool Invert = false;             // Mono1, Grey2, Grey4: every level flipped
    // The index formats: how each palette entry is stored, Rgb565 or Rgb888.
    PixelFormat PaletteFormat = PixelFormat::Rgb565;
};

PackLayout PackLayoutOf(const RunState& run);

// The bytes one bitmap takes in the layout.
std::int64_t PackedBytes(const PackLayout& layout, std::int64_t width, std::int64_t height);

// The bytes of an index format's palette, all 2^bits entries (0 for the
// other formats), and the palette as those bytes: the unused entries are 0,
// so a palette takes the same room whatever the picture.
std::int64_t PaletteBytes(const PackLayout& layout);
void PackPalette(const PackLayout& layout, const Palette& palette, std::uint8_t* out);

// The bitmap in the store (bottom row first) as bytes, top row first:
// PackedBytes(layout, width, height) of them. `afterRow` is called after each
// row of output (a page with Pages), so that a front end can be kept alive.
void PackBitmap(const PackLayout& layout, const PixelBuffer& pixels, std::int32_t width,
                std::int32_t height, std::uint8_t* out, const std::function<void()>& afterRow = {});

}  // namespace kestrin
