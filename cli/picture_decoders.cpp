/*
 * Lists the PNG, JPEG and GIF decoders, in that order, as pointers the caller does not own.
 */
#include "picture_decoders.h"

#include "decoders/gif_decoder.h"
#include "decoders/jpeg_decoder.h"
#include "decoders/png_decoder.h"

namespace kestrin::cli {

std::vector<const PictureDecoder*> CommandLineDecoders() {
    return {&PngDecoder(), &JpegDecoder(), &GifDecoder()};
}

}  // namespace kestrin::cli
