#pragma once

#include "picture_decoder.h"

namespace kestrin {

// Every kind of Windows and OS/2 bitmap: the engine's own decoder, for the
// bitmaps that do not go the plain 24-bit way.
const PictureDecoder& BitmapDecoder();

}  // namespace kestrin
