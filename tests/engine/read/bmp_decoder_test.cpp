// The BMP decoder's rules on pictures of a few pixels: how channels of every
// width become 8 bits, when alpha counts, the palette's last entry, the RLE
// escapes, and header values chosen to overflow. The kinds that real
// programs write are checked by tests/tools/bmp_corpus_check.py.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "read/bmp_decoder.h"

namespace kestrin::testing {
namespace {

using Bytes = PictureBytes;

// Stores the low `size` bytes of `value` from `at` on, lowest byte first, so Put(bytes, 10, 54, 4)
// leaves 36 00 00 00 in hex. The vector is not grown: `at + size` has to lie within it already.
void Put(Bytes& bytes, std::size_t at, std::uint64_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + std::size_t(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// Serves both for channel masks, given in the order red, green, blue and then alpha, and for rows
// of 32-bit pixels.
Bytes Dwords(std::initializer_list<std::uint32_t> values) {
    Bytes bytes(values.size() * 4);
    std::size_t at = 0;
    for (std::uint32_t value : values) {
        Put(bytes, at, value, 4);
        at += 4;
    }
    return bytes;
}

// A file with a 40-byte header, `table` (masks or palette) after it and the
// pixel data behind that.
Bytes Bmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
          const Bytes& table, const Bytes& pixels, std::uint32_t coloursUsed = 0) {
    // 54 is the 14-byte file header plus the 40-byte information header. Zero filling settles
    // every field that no Put below sets.
    Bytes bytes(54 + table.size() + pixels.size(), 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put(bytes, 2, bytes.size(), 4);
    Put(bytes, 10, 54 + table.size(), 4);
    Put(bytes, 14, 40, 4);
    Put(bytes, 18, static_cast<std::uint32_t>(width), 4);
    Put(bytes, 22, static_cast<std::uint32_t>(height), 4);
    Put(bytes, 26, 1, 2);
    Put(bytes, 28, static_cast<std::uint32_t>(bits), 2);
    Put(bytes, 30, compression, 4);
    Put(bytes, 46, coloursUsed, 4);
    std::copy(table.begin(), table.end(), bytes.begin() + 54);
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + 54 + std::ptrdiff_t(table.size()));
    return bytes;
}

// Entry i is the colour (i, 2i, 3i).
Bytes Palette(int entries) {
    Bytes bytes(std::size_t(entries) * 4, 0);
    for (int i = 0; i < entries; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        // Blue comes first in the file, so entry 2 is stored as 6, 4, 2, 0 and must decode to (2,
        // 4, 6). The three unequal channels make a swap of red and blue show up.
        bytes[std::size_t(i) * 4] = static_cast<std::uint8_t>(3 * v);
        bytes[std::size_t(i) * 4 + 1] = static_cast<std::uint8_t>(2 * v);
        bytes[std::size_t(i) * 4 + 2] = v;
    }
    return bytes;
}

struct Decoded {
    std::string refusal;
    std::string description;
    Picture picture;
    int frames = 0;
};

// Runs the decoder on a whole file and keeps the frame its callback hands over. A file must give
// either exactly one frame or a refusal, never both; after a refusal `picture` is still empty,
// which the palette cases rely on.
Decoded Decode(const Bytes& file) {
    Decoded decoded;
    decoded.refusal =
        BitmapDecoder().Decode(file, {}, decoded.description, [&](Picture& frame, int) {
            decoded.picture = std::move(frame);
            ++decoded.frames;
        });
    EXPECT_EQ(decoded.frames, decoded.refusal.empty() ? 1 : 0) << decoded.refusal;
    return decoded;
}

// One channel of n bits in a 32-bit pixel, `shift` bits up: the value read
// and the byte it becomes, round(v * 255 / (2^n - 1)) with halves up, worked
// out apart from the decoder (the fractions closest to a half on either side).
struct ChannelCase {
    int bits;
    int shift;
    // Before the shift: the test moves both this and the mask up by `shift`.
    std::uint32_t value;
    std::uint8_t expected;
};

// Seven bits show the rounding: 63 * 255 / 127 is 126.496 and becomes 126, while 64 * 255 / 127 is
// 128.504 and becomes 129. With 16 bits, 129 / 257 is 0.502 and becomes 1.
const ChannelCase kChannelCases[] = {
    {1, 0, 1, 255},
    {1, 31, 1, 255},
    {2, 3, 1, 85},
    {2, 3, 2, 170},
    {3, 5, 1, 36},
    {3, 5, 6, 219},
    {4, 0, 7, 119},
    {4, 0, 8, 136},
    {5, 11, 11, 90},
    {5, 11, 20, 165},
    {5, 11, 31, 255},
    {6, 5, 11, 45},
    {6, 5, 52, 210},
    {7, 9, 63, 126},
    {7, 9, 64, 129},
    {8, 24, 127, 127},
    {8, 24, 255, 255},
    {10, 2, 339, 85},
    {10, 2, 684, 170},
    {10, 2, 1023, 255},
    {16, 16, 129, 1},
    {16, 16, 65406, 254},
    {24, 8, 0x7FFFFF, 127},
    {24, 8, 0x800000, 128},
    {32, 0, 0x7FFFFFFF, 127},
    {32, 0, 0x80000000, 128},
    {32, 0, 0, 0},
};

TEST(BmpDecoder, ChannelsOfEveryWidthBecomeEightBitsRounded) {
    for (const ChannelCase& c : kChannelCases) {
        SCOPED_TRACE("bits " + std::to_string(c.bits) + " value " + std::to_string(c.value));
        // The one is 64 bits wide because the 32-bit channel shifts it by 32, which a 32-bit type
        // does not allow. Five bits at shift 11 give 0x1F << 11, or 0xF800.
        const std::uint32_t mask = static_cast<std::uint32_t>((std::uint64_t{1} << c.bits) - 1)
                                   << c.shift;
        // The channel as green, so that red and blue stay 0 around it.
        const Decoded d =
            Decode(Bmp(1, 1, 32, 3, Dwords({0, mask, 0}), Dwords({c.value << c.shift})));
        ASSERT_EQ(d.refusal, "");
        // A channel whose mask is 0 reads as 0, but alpha without a mask reads as 255.
        EXPECT_EQ(d.picture.Rgba, (Bytes{0, c.expected, 0, 255}));
    }
}

struct AlphaCase {
    const char* what;
    Bytes file;
    Bytes rgba;
    // Expected to be false when a mask exists but every alpha is zero; the description must then
    // leave out "with alpha" too.
    bool hasAlpha;
    const char* description;
};

TEST(BmpDecoder, AlphaCountsWhereAMaskGivesItAndSomePixelIsNotZero) {
    const Bytes argb = Dwords({0xFF0000, 0xFF00, 0xFF, 0xFF000000});
    // In the first case the second pixel's 0x80 makes alpha count, so the first pixel keeps its 0.
    // With both alphas 0 the pixels turn opaque instead. The 16-bit dword holds two pixels, the
    // low half first: 0x7FFF is white with alpha 0, and 0x8000 is black with its alpha bit set,
    // which widens to 255.
    const AlphaCase cases[] = {
        {"alpha bitfields",
         Bmp(2, 1, 32, 6, argb, Dwords({0x00102030, 0x80405060})),
         {0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0x80},
         true,
         "BMP, 32 bit/pixel with alpha"},
        {"alpha all zero",
         Bmp(2, 1, 32, 6, argb, Dwords({0x00102030, 0x00405060})),
         {0x10, 0x20, 0x30, 255, 0x40, 0x50, 0x60, 255},
         false,
         "BMP, 32 bit/pixel"},
        {"fourth byte without a mask",
         Bmp(1, 1, 32, 0, {}, Dwords({0x7F102030})),
         {0x10, 0x20, 0x30, 255},
         false,
         "BMP, 32 bit/pixel"},
        {"one-bit alpha of 16 bits",
         Bmp(2, 1, 16, 6, Dwords({0x7C00, 0x3E0, 0x1F, 0x8000}), Dwords({0x7FFF | 0x8000u << 16})),
         {255, 255, 255, 0, 0, 0, 0, 255},
         true,
         "BMP, 16 bit/pixel with alpha"},
    };
    for (const AlphaCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        ASSERT_EQ(d.refusal, "");
        EXPECT_EQ(d.picture.Rgba, c.rgba);
        EXPECT_EQ(d.picture.HasAlpha, c.hasAlpha);
        EXPECT_EQ(d.description, c.description);
    }
}

struct PaletteCase {
    const char* what;
    Bytes file;
    std::string refusal;  // empty: decoded
    // Empty for a refused file, since no frame reaches the callback even if the bad index comes
    // after good pixels.
    Bytes rgba;
};

TEST(BmpDecoder, EveryPixelWithinTheWidthNeedsItsPaletteEntry) {
    // Three entries allow the indices 0 to 2, so 2 decodes to (2, 4, 6) and 3 is refused. In the
    // one-bit case 0x01 sets only the lowest bit, which is the eighth pixel; that pixel is within
    // the width and asks for entry 1 of a palette holding only entry 0.
    const PaletteCase cases[] = {
        {"last entry",
         Bmp(2, 1, 8, 0, Palette(3), {2, 0, 0, 0}, 3),
         "",
         {2, 4, 6, 255, 0, 0, 0, 255}},
        {"one past",
         Bmp(2, 1, 8, 0, Palette(3), {0, 3, 0, 0}, 3),
         "BMP pixel index past the palette",
         {}},
        // The low half of the byte lies in the row's padding.
        {"padding nibble past",
         Bmp(1, 1, 4, 0, Palette(2), {0x1F, 0, 0, 0}, 2),
         "",
         {1, 2, 3, 255}},
        {"one entry, one bit",
         Bmp(8, 1, 1, 0, Palette(1), {0x01, 0, 0, 0}, 1),
         "BMP pixel index past the palette",
         {}},
        {"RLE past",
         Bmp(2, 1, 8, 1, Palette(3), {1, 2, 1, 3, 0, 1}, 3),
         "BMP pixel index past the palette",
         {}},
        // Cut off at the row's end, the run's second pixel is never a pixel.
        {"RLE past beyond the row",
         Bmp(1, 1, 4, 2, Palette(2), {2, 0x1F, 0, 1}, 2),
         "",
         {1, 2, 3, 255}},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d = Decode(c.file);
        // Checked without stopping, because a refusal is a proper outcome here and the pixels are
        // compared either way.
        EXPECT_EQ(d.refusal, c.refusal);
        EXPECT_EQ(d.picture.Rgba, c.rgba);
    }
}

struct RleCase {
    const char* what;
    int bits;
    std::int32_t width;
    std::int32_t height;
    Bytes stream;
    std::vector<int> pixels;  // bottom row first; -1 unset
};

TEST(BmpDecoder, RleEscapesPlacePixelsAndLeaveTheRestTransparent) {
    // The move case, traced: 1, 1 puts index 1 at x 0 of the bottom row and leaves x at 1; 0, 2,
    // 1, 1 moves one right and one up, to x 2 of the next row; 1, 2 puts index 2 there. The four
    // pixels passed over stay unset. In the odd absolute run, five nibbles fill three bytes and a
    // fourth pads them to an even count, so the next run starts at 1, 0x60.
    const RleCase cases[] = {
        {"runs and line ends", 8, 2, 2, {2, 1, 0, 0, 1, 2, 1, 3, 0, 1}, {1, 1, 2, 3}},
        {"end of bitmap missing after the last row", 8, 2, 1, {2, 5}, {5, 5}},
        {"move leaves pixels unset",
         8,
         3,
         2,
         {1, 1, 0, 2, 1, 1, 1, 2, 0, 1},
         {1, -1, -1, -1, -1, 2}},
        {"early end of bitmap", 8, 2, 2, {1, 4, 0, 1}, {4, -1, -1, -1}},
        {"odd absolute run and its padding",
         4,
         6,
         1,
         {0, 5, 0x12, 0x34, 0x50, 0, 1, 0x60},
         {1, 2, 3, 4, 5, 6}},
        {"absolute RLE8 run of three, padded", 8, 4, 1, {0, 3, 7, 8, 9, 0, 1, 6}, {7, 8, 9, 6}},
        {"run alternates nibbles", 4, 5, 1, {5, 0x45}, {4, 5, 4, 5, 4}},
    };
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Decoded d =
            Decode(Bmp(c.width, c.height, c.bits, c.bits == 8 ? 1 : 2, Palette(16), c.stream, 16));
        ASSERT_EQ(d.refusal, "");
        Bytes expected;
        bool unset = false;
        // The case lists its bottom row first but the picture starts with the top row, so the rows
        // are taken in reverse: {1, 1, 2, 3} at 2 x 2 is expected as 2, 3, 1, 1.
        for (std::int32_t y = c.height - 1; y >= 0; --y) {
            for (std::int32_t x = 0; x < c.width; ++x) {
                const int index = c.pixels[std::size_t(y * c.width + x)];
                // One unset pixel is enough for the picture to report alpha; a stream that fills
                // every pixel must report none.
                unset |= index < 0;
                const auto v = static_cast<std::uint8_t>(index < 0 ? 0 : index);
                expected.insert(expected.end(), {v, static_cast<std::uint8_t>(2 * v),
                                                 static_cast<std::uint8_t>(3 * v),
                                                 static_cast<std::uint8_t>(index < 0 ? 0 : 255)});
            }
        }
        EXPECT_EQ(d.picture.Rgba, expected);
        EXPECT_EQ(d.picture.HasAlpha, unset);
        EXPECT_EQ(d.description, c.bits == 8 ? "BMP, RLE8" : "BMP, RLE4");
    }
}

// Header fields at the ends of their ranges, where a careless sum or
// negation overflows; each is refused before any pixel memory is taken.
TEST(BmpDecoder, HostileHeaderValuesAreRefused) {
    struct Field {
        const char* what;
        // Byte offset in the file, matching the positions that Bmp writes to.
        std::size_t at;
        std::uint32_t value;
        std::string refusal;
    };
    // The most negative height has no positive counterpart in 32 signed bits, yet the message must
    // show 2147483648. A negative width is not mirrored but refused as having no pixels. 65535 x
    // 65535 is 4294836225, past the pixel limit although each side is allowed.
    const Field fields[] = {
        {"header size", 14, 0xFFFFFFFF, "unsupported BMP header size 4294967295"},
        {"height most negative", 22, 0x80000000,
         "picture too large: 1 x 2147483648 pixels (at most 65535 on a side and 1000000000 in "
         "all)"},
        {"width most negative", 18, 0x80000000, "picture has no pixels (-2147483648 x 1)"},
        {"colours used", 46, 0xFFFFFFFF, "BMP palette larger than its depth allows"},
        {"pixel offset", 10, 0xFFFFFFFF, "BMP pixel data starts past the end of the file"},
        {"bits", 28, 0xFFFF, "BMP of 65535 bit/pixel is not supported"},
        {"compression", 30, 0xFFFFFFFF, "unknown BMP compression 4294967295"},
        {"sides at the limit, too many pixels", 18, 65535,
         "picture too large: 65535 x 65535 pixels (at most 65535 on a side and 1000000000 in "
         "all)"},
        {"a side past the limit", 18, 65536,
         "picture too large: 65536 x 1 pixels (at most 65535 on a side and 1000000000 in all)"},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        // Each case starts from the same 1 x 1 picture with one palette entry and a padded row, so
        // the changed field alone accounts for the refusal.
        Bytes file = Bmp(1, 1, 8, 0, Palette(1), {0, 0, 0, 0}, 1);
        // The bit count has two bytes; writing four would run into the compression field at 30.
        Put(file, f.at, f.value, f.at == 28 ? 2 : 4);
        // A width of 65535 with a height of 1 stays far below the pixel limit, so this case needs
        // the height raised as well.
        if (f.at == 18 && f.value == 65535) {
            Put(file, 22, 65535, 4);
        }
        EXPECT_EQ(Decode(file).refusal, f.refusal);
    }
}

}  // namespace
}  // namespace kestrin::testing
