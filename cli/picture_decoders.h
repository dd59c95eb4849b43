#pragma once

#include <vector>

#include "state/picture_decoder.h"

namespace kestrin::cli {

// The decoders the command line brings beside the engine's own bitmaps:
// PNG through libspng, JPEG through TurboJPEG, GIF through giflib.
std::vector<const PictureDecoder*> CommandLineDecoders();

}  // namespace kestrin::cli
