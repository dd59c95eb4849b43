/*
 * Checks picture sizes against the header's limits and words the refusal; an empty text lets the
 * size pass.
 */
#include "state/picture.h"

namespace kestrin {

std::string PictureSizeRefusal(std::int64_t width, std::int64_t height) {
    if (width <= 0 || height <= 0) {
        return "picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) +
               ")";
    }
    // The sides are tested first, so the product stays below 2^32 and cannot overflow. 40000 x
    // 30000 passes both side tests but is refused for its 1.2 billion pixels.
    if (width > kMaxSourceSide || height > kMaxSourceSide || width * height > kMaxSourcePixels) {
        return "picture too large: " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels (at most " + std::to_string(kMaxSourceSide) + " on a side and " +
               std::to_string(kMaxSourcePixels) + " in all)";
    }
    return {};
}

std::string HeldPictureRefusal(const std::string& kind, std::int64_t width, std::int64_t height) {
    // The limit itself passes: 16384 x 16384 is exactly 2^28.
    if (width * height <= kMaxHeldPixels) {
        return {};
    }
    return kind + " too large to decode whole: " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels (at most " + std::to_string(kMaxHeldPixels) +
           " in all)";
}

}  // namespace kestrin
