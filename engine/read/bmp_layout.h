#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kestrin {

// One colour or alpha channel of a pixel read as a little-endian number:
// `Bits` contiguous bits from `Shift` up; no bits means the channel is absent.
struct BmpChannel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
};

enum class BmpEncoding { Palette, Masks, Rle8, Rle4 };

// What the headers of a bitmap file say, checked against the file's size
// before any pixel is looked at.
struct BmpLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    bool TopDown = false;
    int BitsPerPixel = 0;
    BmpEncoding Encoding = BmpEncoding::Palette;
    // Red, green, blue, alpha; for BmpEncoding::Masks.
    std::array<BmpChannel, 4> Channels;
    // Red, green, blue of each entry; for the palette and RLE encodings.
    std::vector<std::array<std::uint8_t, 3>> Palette;
    // Where the pixels begin; for rows the file holds every row from there.
    std::size_t PixelOffset = 0;
    std::size_t RowBytes = 0;
};

// Empty when a file of `bytes` bytes holds the whole information header of
// `headerSize` bytes that its bytes 14-17 claim, and that size is one known;
// else the reason it is refused.
std::string BmpHeaderRefusal(std::uint32_t headerSize, std::size_t bytes);

// Reads the file and information headers, the masks and the palette from
// `head`, the file's first bytes (all of them, or at least the headers and
// palette), checking the pixel data against the whole file's size. Empty
// when the file may be decoded, else the reason it is refused.
std::string ReadBmpLayout(std::span<const std::uint8_t> head, std::size_t fileSize,
                          BmpLayout& layout);
inline std::string ReadBmpLayout(std::span<const std::uint8_t> file, BmpLayout& layout) {
    return ReadBmpLayout(file, file.size(), layout);
}

// round(value * 255 / (2^bits - 1)), halves up; 0 for a channel of no bits.
std::uint8_t ScaleChannel(std::uint32_t value, int bits);

}  // namespace kestrin
