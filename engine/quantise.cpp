/*
 * Turns a picture's RGBA rows into one encoded value a pixel: alpha, colour, grey or thresholded
 * grey, depending on the format.
 */
#include "quantise.h"

namespace kestrin {

void QuantiseInto(const Picture& picture, PixelFormat format, const PictureOptions& options,
                  PixelBuffer& pixels) {
    const std::int32_t width = picture.Width;
    const std::int32_t height = picture.Height;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* rgba = picture.Row(y);
        // The buffer counts from 1 and takes the bottom row first: at 4 by 3 pixels, row 0 starts
        // at 9 and row 2 at 1.
        EncodedPixel* out = &pixels.At(std::int64_t{height - 1 - y} * width + 1);
        for (std::int32_t x = 0; x < width; ++x, rgba += 4) {
            EncodedPixel value = 0;
            if (ReadsAlpha(format)) {
                value = rgba[3];
            } else if (ReadsColour(format)) {
                value = EncodeColor(rgba[0], rgba[1], rgba[2]);
            } else {
                value = EncodeGrey(rgba[0], rgba[1], rgba[2]);
                if (format == PixelFormat::Mono1) {
                    // A grey equal to the threshold becomes 255.
                    value = value >= static_cast<EncodedPixel>(options.Threshold) ? 255 : 0;
                }
            }
            out[x] = value;
        }
    }
}

}  // namespace kestrin
