#pragma once

#include <string>

#include "platform/input_file.h"
#include "state/picture_decoder.h"

namespace kestrin {

// Every kind of Windows and OS/2 bitmap: the engine's own decoder, for the
// bitmaps that do not go the plain 24-bit way.
const PictureDecoder& BitmapDecoder();

// The same for an open input read from its start, for the run: the rows of
// an uncompressed bitmap are read straight into the end of the picture's own
// memory and decoded forward from there, so that a large bitmap costs its
// picture and not its file besides. Empty, or the reason it is refused.
std::string DecodeBitmapFile(InputFile& input, Picture& picture, std::string& description);

// The same into `rows`: an uncompressed bitmap without alpha a row at a time
// as its rows are read, so that only one row of it is held; run-length
// streams and bitmaps with an alpha channel (opaque when every alpha value is
// 0, which only their last row can tell) are decoded whole first.
std::string DecodeBitmapRows(InputFile& input, PictureRowSink& rows);

}  // namespace kestrin
