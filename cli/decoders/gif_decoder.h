#pragma once

#include "state/picture_decoder.h"

namespace kestrin::cli {

// GIF through giflib: the logical screen with its first frame, or with
// every frame in turn.
const PictureDecoder& GifDecoder();

}  // namespace kestrin::cli
