#pragma once

#include <cstdint>
#include <functional>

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
};

PackLayout PackLayoutOf(const RunState& run);

// The bytes one bitmap takes in the layout.
std::int64_t PackedBytes(const PackLayout& layout, std::int64_t width, std::int64_t height);

// The bitmap in the store (bottom row first) as bytes, top row first:
// PackedBytes(layout, width, height) of them. `afterRow` is called after each
// row of output (a page with Pages), so that a front end can be kept alive.
void PackBitmap(const PackLayout& layout, const PixelBuffer& pixels, std::int32_t width,
                std::int32_t height, std::uint8_t* out, const std::function<void()>& afterRow = {});

}  // namespace kestrin
