#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "state/run_state.h"
#include "write/lvgl_formats.h"

namespace kestrin {

// The bytes of a row of the first plane: at least what its pixels take,
// rounded up to a multiple of `align`, and even for RGB565A8 so that its
// alpha plane's rows (half as long) are whole bytes.
std::int64_t LvglStride(LvglPixel pixel, int bits, std::int64_t width, int align);

// The image's bytes after the palette: every row of the store's values
// (bottom row first) top row first, each `stride` bytes with zeros after
// its pixels; for RGB565A8 the alpha plane after them.
std::int64_t LvglPixelBytes(LvglPixel pixel, std::int64_t stride, std::int64_t height);
void PackLvglPixels(LvglPixel pixel, int bits, const PixelBuffer& pixels, std::int32_t width,
                    std::int32_t height, std::int64_t stride, std::uint8_t* out);

// RGB565A8's and ARGB8565's packed pixels with each 5- and 6-bit field v
// made v·a div 255 of the pixel's alpha a, as LVGL's premultiplied flag
// says; alpha stays.
void PremultiplyLvglPixels(LvglPixel pixel, std::int32_t width, std::int32_t height,
                           std::int64_t stride, std::uint8_t* bytes);

// A finished palette of B, G, R, A entries with each colour c made c·a >> 8,
// as LVGL premultiplies a palette itself; alpha stays.
void PremultiplyLvglPalette(std::span<std::uint8_t> entries);

// The lines of an image's bytes in a C file: `count` lines of `length` bytes each.
struct LvglLines {
    std::int64_t Count = 0;
    std::int64_t Length = 0;
};
std::vector<LvglLines> LvglLinesOf(LvglPixel pixel, int bits, std::int64_t stride,
                                   std::int64_t height);

// The first bytes of a .bin file.
std::array<std::uint8_t, 12> Lvgl9Header(std::uint8_t cf, std::uint16_t flags, std::int32_t width,
                                         std::int32_t height, std::int64_t stride);
std::array<std::uint8_t, 4> Lvgl8Header(std::uint8_t cf, std::int32_t width, std::int32_t height);

inline constexpr std::uint16_t kLvglPremultiplied = 0x01;
inline constexpr std::uint16_t kLvglCompressed = 0x08;

// Compressed data as LVGL 9 reads it: method (1 RLE, 2 LZ4), compressed
// size and decompressed size, each 32 bits little-endian, then the bytes.
std::vector<std::uint8_t> LvglCompressedBlock(int method, std::span<const std::uint8_t> compressed,
                                              std::size_t decompressedSize);

}  // namespace kestrin
