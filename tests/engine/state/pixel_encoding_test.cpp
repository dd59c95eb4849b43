#include "state/pixel_encoding.h"

#include <gtest/gtest.h>

#include "state/pixel_rows.h"

#include <vector>

namespace kestrin {
namespace {

struct GreyCase {
    int red, green, blue;
    EncodedPixel grey;
};

// The worked values, white at 255 and equal channels of 128 at 127 among them:
// both hang on the exact roundings.
const GreyCase kWorkedValues[] = {
    {0, 0, 0, 0},         {255, 255, 255, 255}, {128, 128, 128, 127}, {127, 127, 127, 127},
    {1, 1, 1, 0},         {64, 64, 64, 63},     {67, 67, 67, 67},     {192, 192, 192, 191},
    {255, 0, 0, 54},      {0, 255, 0, 182},     {0, 0, 255, 18},      {200, 100, 50, 117},
    {100, 150, 200, 142},
};

std::uint8_t U8(int value) {
    return static_cast<std::uint8_t>(value);
}

TEST(GreyEncoding, WorkedValuesHoldForEveryWayOfComputingThem) {
    for (const auto& c : kWorkedValues) {
        SCOPED_TRACE(::testing::Message() << c.red << "," << c.green << "," << c.blue);
        EXPECT_EQ(EncodeGrey(U8(c.red), U8(c.green), U8(c.blue)), c.grey);
        EXPECT_EQ(GreyByExtendedArithmetic(U8(c.red), U8(c.green), U8(c.blue)), c.grey);
        EXPECT_EQ(GreyBySoftExtended(U8(c.red), U8(c.green), U8(c.blue)), c.grey);
    }
}

TEST(GreyEncoding, ShortCutAgreesWithTheFullComputationOnEveryColour) {
    long mismatches = 0;
    for (int red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
            for (int blue = 0; blue < 256; ++blue) {
                if (EncodeGrey(U8(red), U8(green), U8(blue)) !=
                    GreyByExtendedArithmetic(U8(red), U8(green), U8(blue))) {
                    ++mismatches;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// The row encoders, in whichever version the machine picks, on every colour:
// a row of all 256 blues for each red and green, at a byte offset that varies,
// and a shorter row of the same pixels, so that vector loops meet their ends.
TEST(RowEncoding, AgreesWithThePixelEncodersOnEveryColour) {
    std::vector<std::uint8_t> buffer(3 * 256 + 3);
    std::vector<EncodedPixel> grey(256), color(256);
    std::vector<std::uint8_t> greyBytes(256), colorBytes(3 * 256);
    long mismatches = 0;
    for (int red = 0; red < 256; ++red) {
        for (int green = 0; green < 256; ++green) {
            std::uint8_t* bgr = buffer.data() + (red + green) % 4;
            for (int blue = 0; blue < 256; ++blue) {
                bgr[3 * blue] = U8(blue);
                bgr[3 * blue + 1] = U8(green);
                bgr[3 * blue + 2] = U8(red);
            }
            for (const int width : {256, 1 + (red * 7 + green) % 255}) {
                EncodeGreyRow(bgr, width, grey.data());
                EncodeColorRow(bgr, width, color.data());
                GreyBytes(grey.data(), width, greyBytes.data());
                ColorBytes(color.data(), width, colorBytes.data());
                for (std::size_t blue = 0; blue < static_cast<std::size_t>(width); ++blue) {
                    const EncodedPixel expected = EncodeGrey(U8(red), U8(green), U8(blue));
                    mismatches += grey[blue] != expected || greyBytes[blue] != expected;
                    mismatches += color[blue] != EncodeColor(U8(red), U8(green), U8(blue));
                    mismatches += colorBytes[3 * blue] != red ||
                                  colorBytes[3 * blue + 1] != green ||
                                  colorBytes[3 * blue + 2] != blue;
                }
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(GreyEncoding, SoftExtendedMatchesTheHardwareFormat) {
    // Every grey level, and a lattice through the whole colour cube.
    for (int level = 0; level < 256; ++level) {
        ASSERT_EQ(GreyBySoftExtended(U8(level), U8(level), U8(level)),
                  GreyByExtendedArithmetic(U8(level), U8(level), U8(level)))
            << level;
    }
    for (int red = 0; red < 256; red += 3) {
        for (int green = 0; green < 256; green += 5) {
            for (int blue = 0; blue < 256; blue += 2) {
                ASSERT_EQ(GreyBySoftExtended(U8(red), U8(green), U8(blue)),
                          GreyByExtendedArithmetic(U8(red), U8(green), U8(blue)))
                    << red << "," << green << "," << blue;
            }
        }
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// A Windows process starts with the x87 unit rounding to 53 bits, and a
// library may set it so anywhere; the worked values must hold all the same.
TEST(GreyEncoding, WorkedValuesHoldWhenTheX87UnitRoundsToDoubles) {
    std::uint16_t saved = 0;
    __asm__ volatile("fnstcw %0" : "=m"(saved));
    const std::uint16_t doublePrecision = (saved & ~0x0300) | 0x0200;
    __asm__ volatile("fldcw %0" : : "m"(doublePrecision));
    std::vector<EncodedPixel> greys;
    for (const auto& c : kWorkedValues) {
        greys.push_back(GreyByExtendedArithmetic(U8(c.red), U8(c.green), U8(c.blue)));
    }
    std::uint16_t after = 0;
    __asm__ volatile("fnstcw %0" : "=m"(after));
    __asm__ volatile("fldcw %0" : : "m"(saved));
    EXPECT_EQ(after, doublePrecision) << "the caller's setting is put back";
    for (std::size_t i = 0; i < greys.size(); ++i) {
        const auto& c = kWorkedValues[i];
        EXPECT_EQ(greys[i], c.grey) << c.red << "," << c.green << "," << c.blue;
    }
}
#endif

TEST(ColorEncoding, PacksRedHighest) {
    EXPECT_EQ(EncodeColor(48, 32, 16), 3153936u);
    EXPECT_EQ(EncodeColor(255, 255, 255), 16777215u);
}

}  // namespace
}  // namespace kestrin
