// Writes the fuzzer's starting corpus: the bitmaps the tests are built from,
// one of each kind the reader tells apart, all small so that a mutation
// still runs fast. Usage: kestrin_fuzz_seeds FOLDER

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bitmap_builder.h"

namespace {

using kestrin::testing::BitmapLayout;
using kestrin::testing::BuildBitmap;
using kestrin::testing::PatternBitmap;
using kestrin::testing::Rgb;

void Write(const std::filesystem::path& folder, const std::string& name,
           const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

// A bitmap of any kind: an information header of `headerSize` bytes (12 the
// OS/2 one, else Windows' with the masks from byte 40 of it when it is long
// enough), then `table` (masks after a 40-byte header, or the palette) and
// the pixel data as stored.
std::vector<std::uint8_t> KindOfBmp(std::uint32_t headerSize, std::int32_t width,
                                    std::int32_t height, std::uint16_t bits,
                                    std::uint32_t compression,
                                    const std::vector<std::uint32_t>& masks,
                                    const std::vector<std::uint8_t>& table,
                                    const std::vector<std::uint8_t>& pixels) {
    const std::size_t start = 14 + headerSize + table.size();
    std::vector<std::uint8_t> bytes(start + pixels.size(), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    kestrin::testing::PutLittleEndian(bytes, 2, bytes.size(), 4);
    kestrin::testing::PutLittleEndian(bytes, 10, start, 4);
    kestrin::testing::PutLittleEndian(bytes, 14, headerSize, 4);
    if (headerSize == 12) {
        kestrin::testing::PutLittleEndian(bytes, 18, static_cast<std::uint32_t>(width), 2);
        kestrin::testing::PutLittleEndian(bytes, 20, static_cast<std::uint32_t>(height), 2);
        kestrin::testing::PutLittleEndian(bytes, 22, 1, 2);
        kestrin::testing::PutLittleEndian(bytes, 24, bits, 2);
    } else {
        kestrin::testing::PutLittleEndian(bytes, 18, static_cast<std::uint32_t>(width), 4);
        kestrin::testing::PutLittleEndian(bytes, 22, static_cast<std::uint32_t>(height), 4);
        kestrin::testing::PutLittleEndian(bytes, 26, 1, 2);
        kestrin::testing::PutLittleEndian(bytes, 28, bits, 2);
        kestrin::testing::PutLittleEndian(bytes, 30, compression, 4);
        for (std::size_t i = 0; i < masks.size() && 40 + 4 * i + 4 <= headerSize; ++i) {
            kestrin::testing::PutLittleEndian(bytes, 54 + 4 * i, masks[i], 4);
        }
    }
    std::copy(table.begin(), table.end(), bytes.begin() + 14 + headerSize);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start));
    return bytes;
}

std::vector<std::uint8_t> Palette(int entries, int entryBytes) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < entries; ++i) {
        for (int b = 0; b < entryBytes; ++b) {
            bytes.push_back(static_cast<std::uint8_t>(i * (37 + 50 * b)));
        }
    }
    return bytes;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 64;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);

    // The two worked bitmaps: 2 x 2 colours, and 3 x 4 greys.
    BitmapLayout arrow;
    arrow.widthField = 2;
    arrow.heightField = 2;
    arrow.pixels = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    Write(folder, "arrow.bmp", BuildBitmap(arrow));
    BitmapLayout f1;
    f1.widthField = 3;
    f1.heightField = 4;
    for (int i = 1; i <= 12; ++i) {
        auto grey = static_cast<std::uint8_t>(16 * i);
        f1.pixels.push_back({grey, grey, grey});
    }
    Write(folder, "f1.bmp", BuildBitmap(f1));

    // Every row padding, and a line of exactly ten pixels and one more.
    for (std::uint32_t width = 1; width <= 5; ++width) {
        Write(folder, "width" + std::to_string(width) + ".bmp",
              BuildBitmap(PatternBitmap(width, 2)));
    }
    Write(folder, "eleven.bmp", BuildBitmap(PatternBitmap(11, 1)));

    // Pixel data behind a larger information header and behind a palette.
    BitmapLayout v5 = PatternBitmap(3, 3);
    v5.infoHeaderSize = 124;
    Write(folder, "v5-header.bmp", BuildBitmap(v5));
    BitmapLayout palette = PatternBitmap(2, 2);
    palette.gapBytes = 8;
    Write(folder, "palette.bmp", BuildBitmap(palette));

    // Rejections: signature, bits per pixel, pixel limit, top-down height.
    std::vector<std::uint8_t> notBitmap = BuildBitmap(arrow);
    notBitmap[1] = 'A';
    Write(folder, "signature.bmp", notBitmap);
    BitmapLayout sixteen;
    sixteen.widthField = 100;
    sixteen.heightField = 100;
    sixteen.bitsPerPixel = 16;
    Write(folder, "16bit.bmp", BuildBitmap(sixteen));
    BitmapLayout large;
    large.widthField = 643;
    large.heightField = 643;
    Write(folder, "too-large.bmp", BuildBitmap(large));
    BitmapLayout limit;
    limit.widthField = 413000;
    limit.heightField = 1;
    Write(folder, "at-limit-header-only.bmp", BuildBitmap(limit));
    BitmapLayout topDown = PatternBitmap(2, 2);
    topDown.heightField = static_cast<std::uint32_t>(-2);
    Write(folder, "top-down.bmp", BuildBitmap(topDown));
    BitmapLayout empty;
    empty.widthField = 0;
    empty.heightField = 7;
    Write(folder, "no-pixels.bmp", BuildBitmap(empty));

    // Ends: inside the header, before a pixel, inside a pixel, inside padding.
    const std::vector<std::uint8_t> square = BuildBitmap(PatternBitmap(2, 2));
    Write(folder, "cut-20.bmp", Truncated(square, 20));
    Write(folder, "cut-before-row.bmp", Truncated(square, 62));
    Write(folder, "cut-in-pixel.bmp", Truncated(square, 56));
    Write(folder, "cut-in-padding.bmp", Truncated(square, 61));

    // Every kind of BMP the engine's decoder reads, a few pixels each:
    // palettes of each depth (OS/2's entries of three bytes, one shorter
    // than its depth), RLE streams with every escape, 16 and 32 bits with
    // and without masks in each header that holds them, rows stored top
    // row first, and a compression that is refused.
    const std::vector<std::uint8_t> rows = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0,
                                            0x0F, 0x1E, 0x2D, 0x3C, 0x4B, 0x5A, 0x69, 0x78};
    Write(folder, "kind-1bit.bmp", KindOfBmp(40, 5, 2, 1, 0, {}, Palette(2, 4), rows));
    Write(folder, "kind-4bit.bmp", KindOfBmp(40, 5, 2, 4, 0, {}, Palette(16, 4), rows));
    std::vector<std::uint8_t> shortPalette =
        KindOfBmp(40, 3, 2, 8, 0, {}, Palette(5, 4), {0, 1, 2, 0, 3, 4, 0, 0});
    kestrin::testing::PutLittleEndian(shortPalette, 46, 5, 4);
    Write(folder, "kind-8bit-short-palette.bmp", shortPalette);
    Write(folder, "kind-os2-8bit.bmp", KindOfBmp(12, 3, 2, 8, 0, {}, Palette(256, 3), rows));
    Write(folder, "kind-rle8.bmp",
          KindOfBmp(40, 6, 3, 8, 1, {}, Palette(256, 4),
                    {0, 3, 9, 8, 7, 0, 3, 1, 0, 0, 0, 2, 2, 1, 4, 200, 0, 1}));
    Write(
        folder, "kind-rle4.bmp",
        KindOfBmp(40, 7, 3, 4, 2, {}, Palette(16, 4),
                  {0, 5, 0x12, 0x34, 0x50, 0, 0, 2, 1, 0, 0, 3, 0x6A, 0xB0, 0, 0, 9, 0x77, 0, 1}));
    Write(folder, "kind-555.bmp", KindOfBmp(40, 3, 2, 16, 0, {}, {}, rows));
    Write(folder, "kind-565-v2.bmp", KindOfBmp(52, 3, 2, 16, 3, {0xF800, 0x7E0, 0x1F}, {}, rows));
    Write(folder, "kind-4444-v3.bmp",
          KindOfBmp(56, 3, 2, 16, 3, {0xF00, 0xF0, 0xF, 0xF000}, {}, rows));
    Write(folder, "kind-masks-after.bmp",
          KindOfBmp(40, 2, 2, 32, 6, {},
                    {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF}, rows));
    Write(folder, "kind-v4-alpha.bmp",
          KindOfBmp(108, 2, 2, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, {}, rows));
    Write(folder, "kind-v5-rgb-alpha.bmp",
          KindOfBmp(124, 2, 2, 32, 0, {0, 0, 0, 0xFF000000}, {}, rows));
    Write(folder, "kind-ten-bits.bmp",
          KindOfBmp(124, 2, 2, 32, 3, {0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000}, {}, rows));
    Write(folder, "kind-top-down.bmp", KindOfBmp(40, 2, -2, 24, 0, {}, {}, rows));
    Write(folder, "kind-jpeg.bmp", KindOfBmp(40, 2, 2, 0, 4, {}, {}, rows));
    return 0;
}
