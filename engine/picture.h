#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// A decoded picture as the command line's stages pass it on: top row first,
// each row left to right, four bytes a pixel (red, green, blue, alpha).
struct Picture {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::vector<std::uint8_t> Rgba;
    // Whether the source format carried alpha; pictures without it are opaque.
    bool HasAlpha = false;

    std::int64_t PixelCount() const { return std::int64_t{Width} * Height; }
    std::uint8_t* Row(std::int32_t y) { return Rgba.data() + std::size_t(y) * Width * 4; }
    const std::uint8_t* Row(std::int32_t y) const {
        return Rgba.data() + std::size_t(y) * Width * 4;
    }
};

// The largest picture any decoder takes, checked from its header before a
// pixel is decoded or memory is taken for it.
inline constexpr std::int32_t kMaxPictureSide = 16384;
inline constexpr std::int64_t kMaxPicturePixels = 64'000'000;

// Empty when a picture of this size may be decoded, else the reason it is refused.
std::string PictureSizeRefusal(std::int64_t width, std::int64_t height);

}  // namespace kestrin
