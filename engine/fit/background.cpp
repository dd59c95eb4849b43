/*
 * Blends RGBA pixels in place with a plain colour, or fills them with that colour at alpha 0.
 * Since blending keeps the alpha bytes, a second pass over the same pixels would mix the
 * background in again.
 */
#include "fit/background.h"

#include <algorithm>
#include <array>

namespace kestrin {

void LayOverBackground(Picture& picture, std::uint32_t background) {
    if (!picture.HasAlpha) {
        return;
    }
    LayPixelsOverBackground(picture.Rgba.data(), picture.Rgba.size() / 4, background);
}

void LayPixelsOverBackground(std::uint8_t* rgba, std::size_t count, std::uint32_t background) {
    const std::array<std::uint32_t, 3> under = {(background >> 16) & 0xFF, (background >> 8) & 0xFF,
                                                background & 0xFF};
    std::uint8_t* pixel = rgba;
    const std::uint8_t* end = pixel + count * 4;
    for (; pixel != end; pixel += 4) {
        const std::uint32_t alpha = pixel[3];
        // The formula would give an opaque pixel back unchanged, so it is skipped.
        if (alpha == 255) {
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: 10 at alpha 200 over black is 2127 / 255 =
            // 8, where plain division gives 7.
            pixel[c] = static_cast<std::uint8_t>(
                (pixel[c] * alpha + under[c] * (255 - alpha) + 127) / 255);
        }
    }
}

void FillWithClearBackground(std::uint8_t* rgba, std::size_t count, std::uint32_t background) {
    const std::uint8_t blank[4] = {static_cast<std::uint8_t>(background >> 16),
                                   static_cast<std::uint8_t>(background >> 8),
                                   static_cast<std::uint8_t>(background), 0};
    for (std::size_t i = 0; i < count; ++i) {
        std::copy_n(blank, 4, rgba + 4 * i);
    }
}

}  // namespace kestrin
