#pragma once

#include "state/picture_decoder.h"

namespace kestrin::cli {

// PNG through libspng: every colour type and bit depth, tRNS, Adam7; of an
// animated PNG, its default image.
const PictureDecoder& PngDecoder();

}  // namespace kestrin::cli
