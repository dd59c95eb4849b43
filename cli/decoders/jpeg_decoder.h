#pragma once

#include "state/picture_decoder.h"

namespace kestrin::cli {

// JPEG through TurboJPEG, turned as its EXIF orientation says.
const PictureDecoder& JpegDecoder();

}  // namespace kestrin::cli
