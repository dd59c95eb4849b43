#pragma once

#include <cstdint>
#include <vector>

#include "state/pixel_format.h"

namespace kestrin {

enum class Fit { Contain, Stretch, Cover };
// BoxUnlessEnlarged, what --filter leaves unsaid: box, or triangle where the
// picture is enlarged.
enum class ResizeFilter { Box, Nearest, Triangle, Lanczos3, BoxUnlessEnlarged };
enum class Dither { None, FloydSteinberg, Atkinson, Bayer4, Bayer8 };
enum class BitOrder { Msb, Lsb };
enum class CodeStyle { Arduino, C, Each, Xbm };

// How a decoded picture is fitted to a display before it becomes bytes: the
// command line's stages, in the order they are carried out. The defaults
// change nothing.
struct PictureOptions {
    // Decoding.
    bool AllFrames = false;
    std::uint32_t Background = 0x000000;  // 0xRRGGBB, under transparent pixels

    // Geometry.
    int RotateDegrees = 0;  // clockwise: 0, 90, 180 or 270
    bool FlipHorizontal = false;
    bool FlipVertical = false;
    std::int32_t ResizeWidth = 0;  // 0: that side not given
    std::int32_t ResizeHeight = 0;
    Fit ResizeFit = Fit::Contain;
    ResizeFilter Filter = ResizeFilter::BoxUnlessEnlarged;
    bool GammaResize = false;  // average the stored values, not their light

    // Quantising.
    int Threshold = 128;  // Mono1: the bit is set where grey >= Threshold
    Dither DitherMethod = Dither::None;
    // The index formats: the palette's first entries, 0xRRGGBB, the only
    // colours chosen; empty: a palette chosen for the picture.
    std::vector<std::uint32_t> PaletteColours;

    bool ChangesGeometry() const {
        return RotateDegrees != 0 || FlipHorizontal || FlipVertical || ResizeWidth != 0 ||
               ResizeHeight != 0;
    }
    // Whether a plain 24-bit bitmap would come out other than read.
    bool ChangesPixels() const {
        return ChangesGeometry() || Threshold != 128 || DitherMethod != Dither::None;
    }
};

// How the bytes of a picture are laid out and what code carries them.
struct LayoutOptions {
    BitOrder Order = BitOrder::Msb;
    bool OrderGiven = false;  // --pages defaults to Lsb unless an order is given
    bool Pages = false;
    CodeStyle Style = CodeStyle::Arduino;
    bool Words = false;
    // The index formats' palette entries: Rgb565 (high byte first, or one
    // uint16_t each in the c and each styles) or Rgb888.
    PixelFormat PaletteFormat = PixelFormat::Rgb565;
};

}  // namespace kestrin
