// The display formats: each pixel's bytes, the packing of one-bit rows, the
// row-size rule measured in bytes of the format, and whole expected files.

#include <filesystem>

#include "run_fixture.h"
#include "state/pixel_format.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// Each test sends real bitmap files through RunConversion and checks the files and the log it
// leaves. RunIn does one run and keeps its I/O error code in the inherited ioError; BinaryOf
// builds on it to turn one layout into the raw bytes of its binary output.
class PixelFormatTest : public RunFixture {
  protected:
    void RunIn(PixelFormat format, const std::vector<std::string>& inputs, bool header,
               bool invert = false) {
        RunOptions options;
        options.Format = format;
        options.Invert = invert;
        // ioError outlives a call, so a code left by an earlier run would otherwise be taken for
        // this one's.
        ioError.reset();
        try {
            RunConversion(static_cast<std::int32_t>(inputs.size()), inputs,
                          inputs.size() == 1 ? inputs.front() : "(multiple)",
                          header ? "Header" : "Binary", "Color", feedback, outputPath, options);
        } catch (const IoError& error) {
            ioError = error.Code();
        }
    }

    std::string BinaryOf(PixelFormat format, const BitmapLayout& layout, bool invert = false) {
        // Calls share p.dat; without the removal, a run that wrote nothing would hand back the
        // bytes of the previous format. A file that does not exist yet is no error here.
        fs::remove(folder / "p.dat");
        RunIn(format, {WriteBitmap("p.bmp", layout)}, /*header=*/false, invert);
        EXPECT_FALSE(ioError);
        return ReadFile(folder / "p.dat");
    }
};

BitmapLayout Pixels(std::uint32_t width, std::uint32_t height, std::vector<Rgb> pixels) {
    BitmapLayout layout;
    layout.widthField = width;
    layout.heightField = height;
    layout.pixels = std::move(pixels);
    return layout;
}

struct PixelCase {
    Rgb pixel;
    std::string rgb565;  // high byte first
    std::string rgb332;
    bool greyAtLeast128;
};

// Bytes are appended one at a time, so a 0x00 is kept as data where a plain string literal would
// end at it.
std::string B(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (unsigned value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

TEST_F(PixelFormatTest, EveryFormatGivesTheBytesOfItsFormula) {
    // For {7, 8, 127} in 5-6-5 bits, 7 >> 3 is 0, 8 >> 2 is 2 and 127 >> 3 is 15, so 2 << 5 | 15
    // gives 0x004F. In 3-3-2 bits red and green drop to 0 and 127 >> 6 is 1, giving 0x01.
    const PixelCase cases[] = {
        {{0, 0, 0}, B({0x00, 0x00}), B({0x00}), false},
        {{7, 7, 7}, B({0x00, 0x20}), B({0x00}), false},
        {{8, 8, 8}, B({0x08, 0x41}), B({0x00}), false},
        {{127, 127, 127}, B({0x7B, 0xEF}), B({0x6D}), false},
        {{128, 128, 128}, B({0x84, 0x10}), B({0x92}), false},  // grey 127
        {{129, 129, 129}, B({0x84, 0x10}), B({0x92}), true},   // grey 128
        {{248, 248, 248}, B({0xFF, 0xDF}), B({0xFF}), true},
        {{255, 255, 255}, B({0xFF, 0xFF}), B({0xFF}), true},
        {{255, 0, 0}, B({0xF8, 0x00}), B({0xE0}), false},
        {{0, 255, 0}, B({0x07, 0xE0}), B({0x1C}), true},
        {{0, 0, 255}, B({0x00, 0x1F}), B({0x03}), false},
        {{7, 8, 127}, B({0x00, 0x4F}), B({0x01}), false},
        {{248, 128, 8}, B({0xFC, 0x01}), B({0xF0}), true},
    };
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.pixel.red) + "," + std::to_string(c.pixel.green) + "," +
                     std::to_string(c.pixel.blue));
        const BitmapLayout one = Pixels(1, 1, {c.pixel});
        // The grey byte comes from EncodeGrey itself, so the check below is that this byte reaches
        // the file; the table's flag pins which side of 128 it falls on.
        const std::string grey(
            1, static_cast<char>(EncodeGrey(c.pixel.red, c.pixel.green, c.pixel.blue)));
        EXPECT_EQ(BinaryOf(PixelFormat::Rgb888, one),
                  B({c.pixel.red, c.pixel.green, c.pixel.blue}));
        EXPECT_EQ(BinaryOf(PixelFormat::Grey8, one), grey);
        EXPECT_EQ(static_cast<unsigned char>(grey[0]) >= 128, c.greyAtLeast128);
        EXPECT_EQ(BinaryOf(PixelFormat::Rgb565, one), c.rgb565);
        EXPECT_EQ(
            BinaryOf(PixelFormat::Rgb565Le, one),
            B({static_cast<unsigned char>(c.rgb565[1]), static_cast<unsigned char>(c.rgb565[0])}));
        EXPECT_EQ(BinaryOf(PixelFormat::Rgb332, one), c.rgb332);
        // The single pixel sits in the highest bit. Inverted black gives 0x80 rather than 0xFF
        // because the seven bits without a pixel are not flipped.
        EXPECT_EQ(BinaryOf(PixelFormat::Mono1, one), B({c.greyAtLeast128 ? 0x80u : 0x00u}));
        EXPECT_EQ(BinaryOf(PixelFormat::Mono1, one, /*invert=*/true),
                  B({c.greyAtLeast128 ? 0x00u : 0x80u}));
    }
}

TEST_F(PixelFormatTest, OneBitRowsStartOnANewByteLeftmostPixelHighest) {
    const Rgb k{0, 0, 0};
    const Rgb w{255, 255, 255};
    // The file's first row is the picture's bottom row.
    const BitmapLayout layout =
        Pixels(10, 2, {k, k, k, k, k, k, k, k, k, w, w, k, w, k, w, k, w, k, w, w});
    // The top row, the last ten pixels of the list, is 10101010 11: 0xAA, then the two left over
    // at the high end of 0xC0. The bottom row is 00000000 01: 0x00, 0x40.
    EXPECT_EQ(BinaryOf(PixelFormat::Mono1, layout), B({0xAA, 0xC0, 0x00, 0x40}));
    // Only pixels are flipped: the unused bits of a row stay 0.
    EXPECT_EQ(BinaryOf(PixelFormat::Mono1, layout, /*invert=*/true), B({0x55, 0x00, 0xFF, 0x80}));
}

TEST_F(PixelFormatTest, TheRowSizeRuleCountsBytesOfTheFormat) {
    // 16 pixels are 2 bytes in one bit; 3 pixels in 3 rows are 3 bytes.
    const std::string wide = WriteBitmap("wide.bmp", PatternBitmap(16, 1));
    // One pixel wide, so each of the three rows takes a whole byte. Counted in pixels it would be
    // 3 against 16 and would fit.
    const std::string tall = WriteBitmap("tall.bmp", PatternBitmap(1, 3));
    // Two rows of one byte equal the 2 bytes of the first bitmap, which is still allowed.
    const std::string small = WriteBitmap("small.bmp", PatternBitmap(3, 2));
    RunIn(PixelFormat::Mono1, {wide, tall, small}, /*header=*/true);
    EXPECT_FALSE(ioError);
    const auto log = feedback.LogAndBoxes();
    EXPECT_EQ(std::count(log.begin(), log.end(),
                         "[box] Input Format Error: Error - Bitmap larger than the first one !"),
              1);
    // These are wide and small: refusing tall does not end the run.
    EXPECT_EQ(std::count(log.begin(), log.end(), "OK - Conversion finished"), 2);
    const std::string text = ReadFile(folder / "wide.h");
    EXPECT_NE(text.find("const PROGMEM byte bitmaps[][2] = {"), std::string::npos) << text;
}

// One whole file per format and output type, of an 11 x 3 bitmap: its rows
// carry a byte of padding in the file, and the last byte of a one-bit row
// holds three pixels.
TEST_F(PixelFormatTest, EveryFormatMatchesItsExpectedFiles) {
    const std::pair<PixelFormat, const char*> formats[] = {
        {PixelFormat::Rgb888, "rgb888"}, {PixelFormat::Grey8, "grey8"},
        {PixelFormat::Rgb565, "rgb565"}, {PixelFormat::Rgb565Le, "rgb565le"},
        {PixelFormat::Rgb332, "rgb332"}, {PixelFormat::Mono1, "mono1"},
    };
    // A row of 11 pixels is 33 bytes, padded to 36 in the file. The padding is not written out, so
    // the binary files hold 99 bytes in Rgb888, 66 in the two 565 formats, 33 in Grey8 and Rgb332,
    // and 6 in Mono1.
    const std::string input = WriteBitmap("odd.bmp", PatternBitmap(11, 3));
    for (const auto& [format, name] : formats) {
        SCOPED_TRACE(name);
        const std::string expected = std::string(KESTRIN_TEST_DATA) + "/formats/odd_" + name;
        RunIn(format, {input}, /*header=*/true);
        EXPECT_FALSE(ioError);
        EXPECT_EQ(ReadFile(folder / "odd.h"), ReadFile(expected + ".h.expected"));
        RunIn(format, {input}, /*header=*/false);
        EXPECT_FALSE(ioError);
        EXPECT_EQ(ReadFile(folder / "odd.dat"), ReadFile(expected + ".dat.expected"));
    }
}

}  // namespace
}  // namespace kestrin::testing
