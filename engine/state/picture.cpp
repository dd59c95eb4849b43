#include "state/picture.h"

#include "state/run_texts.h"

namespace kestrin {

std::string PictureSizeRefusal(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return NoPixelsReason(width, height);
    }
    if (width > kMaxSourceSide || height > kMaxSourceSide || width * height > kMaxSourcePixels) {
        return TooLargeReason("picture", width, height, kMaxSourceSide, kMaxSourcePixels);
    }
    return {};
}

std::string HeldPictureRefusal(const std::string& kind, std::int64_t width, std::int64_t height) {
    if (width * height <= kMaxHeldPixels) {
        return {};
    }
    return kind + " too large to decode whole: " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels (at most " + std::to_string(kMaxHeldPixels) +
           " in all)";
}

}  // namespace kestrin
