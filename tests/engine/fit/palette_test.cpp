// Palettes: the exact colours of a small picture in the order they appear,
// a quantised palette that stays within its size and indexes each pixel to
// its nearest entry, and dithering that leaves alpha alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "fit/palette.h"

namespace kestrin::testing {
namespace {

Picture PictureOf(std::int32_t width, std::int32_t height, const std::vector<std::uint32_t>& rgba) {
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    picture.HasAlpha = true;
    for (std::uint32_t value : rgba) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            picture.Rgba.push_back(static_cast<std::uint8_t>(value >> shift));
        }
    }
    return picture;
}

std::vector<std::uint8_t> Indices(const Picture& picture, const Palette& palette, Dither method) {
    std::vector<std::uint8_t> indices(std::size_t(picture.PixelCount()), 0xEE);
    IndexPixels(picture, palette, method, indices.data());
    return indices;
}

TEST(PaletteTest, ExactColoursInOrderOfFirstAppearanceAlphaIncluded) {
    // Two transparent pixels of different colours stay two entries.
    const Picture picture = PictureOf(3, 2,
                                      {0xFF000080, 0x00FF00FF, 0xFF000080,  //
                                       0x00000000, 0xFFFFFF00, 0x00FF00FF});
    const Palette palette = ChoosePalette(picture, 4);
    ASSERT_EQ(palette.Size, 4);
    EXPECT_TRUE(palette.Exact);
    EXPECT_EQ(palette.Entries[0], (PaletteEntry{0xFF, 0x00, 0x00, 0x80}));
    EXPECT_EQ(palette.Entries[1], (PaletteEntry{0x00, 0xFF, 0x00, 0xFF}));
    EXPECT_EQ(palette.Entries[2], (PaletteEntry{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(palette.Entries[3], (PaletteEntry{0xFF, 0xFF, 0xFF, 0x00}));
    EXPECT_EQ(palette.Entries[4], PaletteEntry{});
    for (Dither method : {Dither::None, Dither::FloydSteinberg, Dither::Bayer8}) {
        EXPECT_EQ(Indices(picture, palette, method), (std::vector<std::uint8_t>{0, 1, 0, 2, 3, 1}));
    }
}

// A ramp of 64 greys into 4 entries: no entry wasted, each pixel indexed to
// its nearest entry without dither, and with Floyd-Steinberg the ramp's mean
// kept while alpha picks only entries of its own alpha.
TEST(PaletteTest, QuantisedRampUsesEveryEntryAndIndexesNearest) {
    std::vector<std::uint32_t> ramp;
    for (std::uint32_t v = 0; v < 256; v += 4) {
        ramp.push_back(v << 24 | v << 16 | v << 8 | 0xFF);
    }
    const Picture picture = PictureOf(64, 1, ramp);
    const Palette palette = ChoosePalette(picture, 4);
    ASSERT_EQ(palette.Size, 4);
    EXPECT_FALSE(palette.Exact);
    const std::vector<std::uint8_t> plain = Indices(picture, palette, Dither::None);
    for (std::size_t x = 0; x < plain.size(); ++x) {
        const int v = int(x) * 4;
        int best = 1 << 30;
        for (int i = 0; i < 4; ++i) {
            const int d = palette.Entries[std::size_t(i)].G - v;
            best = std::min(best, 3 * d * d);
        }
        const PaletteEntry& chosen = palette.Entries[plain[x]];
        EXPECT_EQ(3 * (chosen.G - v) * (chosen.G - v), best) << x;
        EXPECT_EQ(chosen.A, 0xFF);
    }
    long wanted = 0;
    long shown = 0;
    for (std::uint8_t index : Indices(picture, palette, Dither::FloydSteinberg)) {
        shown += palette.Entries[index].G;
    }
    for (std::uint32_t v = 0; v < 256; v += 4) {
        wanted += v;
    }
    EXPECT_NEAR(double(shown) / 64, double(wanted) / 64, 8.0);
}

TEST(PaletteTest, DitherNeverMovesAlpha) {
    // Half transparent, half opaque, in colours the palette cannot hold.
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t i = 0; i < 64; ++i) {
        const std::uint32_t v = i * 4;
        pixels.push_back(v << 24 | (255 - v) << 16 | (v / 2) << 8 | (i % 2 ? 0xFF : 0x00));
    }
    const Picture picture = PictureOf(8, 8, pixels);
    const Palette palette = ChoosePalette(picture, 8);
    for (Dither method :
         {Dither::None, Dither::FloydSteinberg, Dither::Atkinson, Dither::Bayer4, Dither::Bayer8}) {
        const std::vector<std::uint8_t> indices = Indices(picture, palette, method);
        for (std::size_t i = 0; i < indices.size(); ++i) {
            ASSERT_LT(indices[i], palette.Size);
            EXPECT_EQ(palette.Entries[indices[i]].A, i % 2 ? 0xFF : 0x00) << i;
        }
    }
}

// Two hues, each shaded from dark to light: two entries keep a green and an
// orange, rather than a dark and a light mean of both.
TEST(PaletteTest, TwoEntriesKeepTwoShadedHues) {
    constexpr int kWidth = 64;
    constexpr int kHeight = 48;
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int base[3] = {x < kWidth / 2 ? 30 : 245, x < kWidth / 2 ? 160 : 130,
                                 x < kWidth / 2 ? 60 : 20};
            std::uint32_t value = 0xFF;
            for (int c = 0; c < 3; ++c) {
                // Dark (a quarter) to the hue at mid-height, then towards white.
                const int t = y * 1000 / (kHeight - 1);
                const int v = t < 500 ? base[c] * (250 + 3 * t / 2) / 1000
                                      : base[c] + (255 - base[c]) * (t - 500) * 6 / 5000;
                value |= std::uint32_t(v) << (24 - 8 * c);
            }
            pixels.push_back(value);
        }
    }
    const Palette palette = ChoosePalette(PictureOf(kWidth, kHeight, pixels), 2);
    ASSERT_EQ(palette.Size, 2);
    ASSERT_FALSE(palette.Exact);
    int greens = 0;
    int oranges = 0;
    for (int i = 0; i < 2; ++i) {
        const PaletteEntry& e = palette.Entries[std::size_t(i)];
        greens += e.G - e.R >= 30 && e.G > e.B;
        oranges += e.R - e.G >= 30 && e.G > e.B;
    }
    EXPECT_EQ(greens, 1);
    EXPECT_EQ(oranges, 1);
}

// A green and an orange mark on white, at two entries: the green stays and
// the orange goes with the white, rather than both hues into one olive.
TEST(PaletteTest, TwoEntriesChooseBetweenHuesOnWhite) {
    std::vector<std::uint32_t> pixels(60, 0xFFFFFFFF);
    pixels.insert(pixels.end(), 20, 0x28A03CFF);
    pixels.insert(pixels.end(), 20, 0xF58214FF);
    const Palette palette = ChoosePalette(PictureOf(10, 10, pixels), 2);
    ASSERT_EQ(palette.Size, 2);
    EXPECT_EQ(palette.Entries[0], (PaletteEntry{40, 160, 60, 255}));
    EXPECT_EQ(palette.Entries[1], (PaletteEntry{253, 224, 196, 255}));
}

// Ordered dither against a palette keeps a flat grey's tone: between two
// entries a spread apart, each 8 x 8 patch of one grey averages within
// max(1, spread / 2N²) of it, as a channel format's levels do.
TEST(PaletteTest, OrderedDitherKeepsTheToneOfEveryGrey) {
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t y = 0; y < 8; ++y) {
        for (std::uint32_t v = 0; v < 256; ++v) {
            for (std::uint32_t x = 0; x < 8; ++x) {
                pixels.push_back(v << 24 | v << 16 | v << 8 | 0xFF);
            }
        }
    }
    const Picture picture = PictureOf(8 * 256, 8, pixels);
    Palette palette;
    for (std::uint8_t level : {0, 85, 170, 255}) {
        palette.Entries[std::size_t(palette.Size++)] = {level, level, level, 0xFF};
    }
    for (const auto& [method, tile] :
         {std::pair{Dither::Bayer4, 4}, std::pair{Dither::Bayer8, 8}}) {
        const std::vector<std::uint8_t> indices = Indices(picture, palette, method);
        const double bound = std::max(1.0, 85.0 / (2 * tile * tile));
        for (int v = 0; v < 256; ++v) {
            int sum = 0;
            for (int y = 0; y < 8; ++y) {
                for (int x = 0; x < 8; ++x) {
                    sum += palette.Entries[indices[std::size_t(y * 8 * 256 + v * 8 + x)]].G;
                }
            }
            EXPECT_LE(std::abs(sum / 64.0 - v), bound) << "bayer" << tile << " grey " << v;
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
