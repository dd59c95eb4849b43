#pragma once

#include <cstddef>
#include <cstdint>

#include "state/picture.h"

namespace kestrin {

// Lays a picture with alpha over a plain colour (0xRRGGBB): each channel c
// becomes floor((c·a + b·(255 − a) + 127) / 255). The alpha itself is kept
// for the stages that read it.
void LayOverBackground(Picture& picture, std::uint32_t background);

// The same for `count` RGBA pixels, whatever their alpha: a row as it is decoded.
void LayPixelsOverBackground(std::uint8_t* rgba, std::size_t count, std::uint32_t background);

// Fills `count` RGBA pixels with the colour (0xRRGGBB) at alpha 0: the display
// around a contained picture shows the background, and is transparent for
// the stages that read alpha.
void FillWithClearBackground(std::uint8_t* rgba, std::size_t count, std::uint32_t background);

}  // namespace kestrin
