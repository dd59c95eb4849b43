#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin::testing {

struct Rgb {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The bytes of a bitmap file: 14-byte file header, an information header of
// `infoHeaderSize` bytes (40 for the classic one), `gapBytes` more before the
// rows (a palette, say), then the rows in file order, each padded to four bytes.
struct BitmapLayout {
    std::uint32_t widthField = 0;
    std::uint32_t heightField = 0;
    std::uint16_t bitsPerPixel = 24;
    std::uint32_t infoHeaderSize = 40;
    std::uint32_t gapBytes = 0;
    std::vector<Rgb> pixels;  // file order: first row of the file first
};

inline void PutLittleEndian(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint64_t value,
                            int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

inline std::vector<std::uint8_t> BuildBitmap(const BitmapLayout& layout) {
    const std::size_t headerSize = 14 + layout.infoHeaderSize + layout.gapBytes;
    std::vector<std::uint8_t> bytes(headerSize, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 10, headerSize, 4);
    PutLittleEndian(bytes, 14, layout.infoHeaderSize, 4);
    PutLittleEndian(bytes, 18, layout.widthField, 4);
    PutLittleEndian(bytes, 22, layout.heightField, 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, layout.bitsPerPixel, 2);
    const std::size_t width = layout.widthField & 0xFFFFFF;
    std::size_t column = 0;
    for (const Rgb& pixel : layout.pixels) {
        bytes.push_back(pixel.blue);
        bytes.push_back(pixel.green);
        bytes.push_back(pixel.red);
        if (++column == width) {
            bytes.insert(bytes.end(), width % 4, 0);
            column = 0;
        }
    }
    PutLittleEndian(bytes, 2, bytes.size(), 4);
    return bytes;
}

// A W x H bitmap whose pixels follow a simple pattern, so every pixel differs.
inline BitmapLayout PatternBitmap(std::uint32_t width, std::uint32_t height) {
    BitmapLayout layout;
    layout.widthField = width;
    layout.heightField = height;
    for (std::uint32_t i = 0; i < width * height; ++i) {
        layout.pixels.push_back({static_cast<std::uint8_t>(i * 7),
                                 static_cast<std::uint8_t>(i * 13 + 1),
                                 static_cast<std::uint8_t>(i * 31 + 2)});
    }
    return layout;
}

}  // namespace kestrin::testing
