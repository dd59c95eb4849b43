#pragma once

#include <cstdint>

#include "state/picture.h"

namespace kestrin {

// Lays a picture with alpha over a plain colour (0xRRGGBB): each channel c
// becomes floor((c·a + b·(255 − a) + 127) / 255). The alpha itself is kept
// for the stages that read it.
void LayOverBackground(Picture& picture, std::uint32_t background);

}  // namespace kestrin
