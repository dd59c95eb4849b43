#include "state/picture.h"

#include "state/run_texts.h"

namespace kestrin {

std::string PictureSizeRefusal(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return NoPixelsReason(width, height);
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return TooLargeReason("picture", width, height, kMaxPictureSide, kMaxPicturePixels);
    }
    return {};
}

}  // namespace kestrin
