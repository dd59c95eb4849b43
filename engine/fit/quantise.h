#pragma once

#include "state/picture.h"
#include "state/picture_options.h"
#include "state/pixel_format.h"
#include "state/run_state.h"

namespace kestrin {

// Turns a fitted picture into the values the writer packs, in the pixel
// store's order (bottom row first): colours for the colour formats, grey
// values for the grey ones, alpha for the masks. Where a format keeps fewer
// bits than a byte, a threshold or dither has already chosen each level q,
// and the value stored is the 8-bit value q stands for, so the writer's
// truncation gives q back.
void QuantiseInto(const Picture& picture, PixelFormat format, const PictureOptions& options,
                  PixelBuffer& pixels);

}  // namespace kestrin
