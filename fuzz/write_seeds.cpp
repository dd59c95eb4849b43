// Writes the fuzzer's starting corpus: the bitmaps the tests are built from,
// one of each kind the reader tells apart, all small so that a mutation
// still runs fast. Usage: kestrin_fuzz_seeds FOLDER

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
    return 0;
}
