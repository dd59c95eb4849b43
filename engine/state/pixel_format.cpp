/*
 * Looks a format up by scanning the traits table for an exact, case-sensitive name match.
 */
#include "state/pixel_format.h"

namespace kestrin {

std::optional<PixelFormat> PixelFormatNamed(std::string_view name) {
    for (const PixelFormatTraits& traits : kPixelFormats) {
        if (traits.Name == name) {
            return traits.Format;
        }
    }
    return std::nullopt;
}

}  // namespace kestrin
