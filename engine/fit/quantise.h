#pragma once

#include "state/palette.h"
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

// For the formats that keep colour (or grey) and alpha: each pixel's alpha,
// as decoded, into the top byte of its value, which QuantiseInto leaves 0.
void AddAlphaInto(const Picture& picture, PixelBuffer& pixels);

// The index formats: the picture's palette of 2^bits colours into `palette`
// (or the options' colours, or a panel's inks, for the panel formats) and
// each pixel's index into the store (bottom row first). Their palettes
// carry no alpha, so the picture, already laid over the background, is taken
// as opaque: pixels that differ in alpha alone are one colour on the display.
void IndexInto(const Picture& picture, PixelFormat format, const PictureOptions& options,
               Palette& palette, PixelBuffer& pixels);

}  // namespace kestrin
