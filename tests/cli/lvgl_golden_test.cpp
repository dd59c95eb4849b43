// kestrin-convert's LVGL images: whole expected C and .bin files for a table
// of colour formats and options (tests/data/lvgl/cases.txt, checked apart
// from the program by tests/tools/lvgl_model.py), the options that do not fit
// the version or output, and the pictures LVGL cannot hold.

#include <filesystem>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// Runs kestrin-convert on copies of the pictures kept under this folder and checks its LVGL
// output, its usage errors and its size limits. The tests copy the inputs into a temporary folder
// and name them there by bare file names, so nothing is written into the test data. Accepted runs
// are judged by exit status and by the files they leave, refused ones also by their message and by
// the absence of output.
const std::string kLvgl = std::string(KESTRIN_TEST_DATA) + "/lvgl";

TEST(KestrinConvertLvgl, EachFormatAndOptionGivesItsExpectedFile) {
    // In each row the first field is the output's name and the remaining ones are the converter's
    // arguments, input files included. A row must have at least that first field, since it is read
    // without a check.
    const auto cases = CaseTable(kLvgl + "/cases.txt");
    // A table that was cut short or read as empty would let the loop pass with little or nothing
    // compared, so a minimum size is demanded first.
    ASSERT_GE(cases.size(), 40u);
    TempFolder folder;
    // Copying a folder onto an existing one puts its contents there, not the folder itself, so the
    // rows can name their inputs without a path.
    fs::copy(kLvgl + "/inputs", folder.Path(), fs::copy_options::recursive);
    for (const auto& fields : cases) {
        const std::string& name = fields.front();
        SCOPED_TRACE(name);
        std::vector<std::string> arguments = {"-q", "-o", name};
        // The name has already gone in after -o, so only the fields behind it are appended.
        arguments.insert(arguments.end(), fields.begin() + 1, fields.end());
        const Outcome outcome = RunConvert(folder, arguments);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // The same name finds both files: the one just made in the temporary folder, and the one
        // with .expected added under kLvgl.
        EXPECT_EQ(ReadFile(folder / name), ReadFile(kLvgl + "/" + name + ".expected"));
    }
}

// Neither run has -o, so the name comes from the input: the first of two for the C file, the only
// one for the .bin file. The second run uses another input, so the file it is checked for cannot
// be left over from the first.
TEST(KestrinConvertLvgl, OutputsAreNamedAfterTheFirstInput) {
    TempFolder folder;
    fs::copy(kLvgl + "/inputs", folder.Path(), fs::copy_options::recursive);
    EXPECT_EQ(RunConvert(folder, {"-q", "--lvgl", "9", "odd.bmp", "tall.bmp"}).status, 0);
    EXPECT_TRUE(fs::exists(folder / "odd.c"));
    EXPECT_EQ(RunConvert(folder, {"-q", "--lvgl", "8", "-b", "tall.bmp"}).status, 0);
    EXPECT_TRUE(fs::exists(folder / "tall.bin"));
}

// The error is a bare pointer, either to a literal or into a string of the test below, so a case
// must not outlive those strings.
struct MisfitCase {
    std::vector<std::string> arguments;  // before the input odd.bmp
    const char* error;                   // the first line of stderr, after "kestrin-convert: "
};

TEST(KestrinConvertLvgl, OptionsThatDoNotFitAreUsageErrors) {
    // These messages are shared by several rows, which keep only c_str() pointers to them. The
    // strings therefore have to be declared before the table and stay unchanged while it is in
    // use.
    const std::string pixels =
        "--lvgl takes its pixels from --cf: no --format, --mono, --color, --palette, --style, "
        "--words, --invert, --bit-order, --pages or --threshold";
    const std::string raw =
        "--cf RAW and RAW_ALPHA take the files' bytes as they are: no --background, --frames, "
        "--rotate, --flip, --resize or --dither";
    const std::string oneBin = "an LVGL .bin file holds one picture: one FILE, no --frames all";
    const std::string depth = "--color-depth needs --lvgl 8 and --binary";
    // The depth message is reached in three ways: without --lvgl, with version 8 but no -b, and
    // with -b but version 9. Writing --cf I4 before --lvgl 8 shows that the format is judged by
    // the version even when that comes later. The row with tall.bmp becomes a run with two files
    // once odd.bmp is appended.
    const MisfitCase cases[] = {
        {{"--cf", "RGB565"}, "--cf needs --lvgl 9 or 8"},
        {{"--stride-align", "4"}, "--stride-align needs --lvgl 9"},
        {{"--compress", "rle"}, "--compress needs --lvgl 9"},
        {{"-b", "--color-depth", "16"}, depth.c_str()},
        {{"--lvgl", "8", "--stride-align", "4"}, "--stride-align needs --lvgl 9"},
        {{"--lvgl", "8", "-b", "--compress", "lz4"}, "--compress needs --lvgl 9"},
        {{"--lvgl", "8", "--color-depth", "32"}, depth.c_str()},
        {{"--lvgl", "9", "-b", "--color-depth", "32"}, depth.c_str()},
        {{"--lvgl", "9", "--cf", "TRUE_COLOR"},
         "--cf 'TRUE_COLOR' is no colour format of LVGL 9: RGB565, RGB565_SWAPPED, RGB565A8, "
         "ARGB8565, RGB888, ARGB8888, XRGB8888, ARGB8888_PREMULTIPLIED, AL88, L8, A1, A2, A4, A8, "
         "I1, I2, "
         "I4, I8, RAW or RAW_ALPHA"},
        {{"--cf", "I4", "--lvgl", "8"},
         "--cf 'I4' is no colour format of LVGL 8: TRUE_COLOR, TRUE_COLOR_ALPHA, "
         "TRUE_COLOR_CHROMA_KEYED, INDEXED_1BIT, INDEXED_2BIT, INDEXED_4BIT, INDEXED_8BIT, "
         "ALPHA_1BIT, ALPHA_2BIT, ALPHA_4BIT, ALPHA_8BIT, RAW or RAW_ALPHA"},
        {{"--lvgl", "7"}, "--lvgl '7': 9 or 8"},
        {{"--lvgl", "9", "--stride-align", "0"}, "--stride-align '0': a number from 1 to 64"},
        {{"--lvgl", "9", "--stride-align", "65"}, "--stride-align '65': a number from 1 to 64"},
        {{"--lvgl", "9", "--compress", "zip"}, "--compress 'zip': none, rle or lz4"},
        {{"--lvgl", "8", "-b", "--color-depth", "24"}, "--color-depth '24': 8, 16, 16swap or 32"},
        {{"--lvgl", "9", "-f", "rgb565"}, pixels.c_str()},
        {{"-m", "--lvgl", "8"}, pixels.c_str()},
        {{"--lvgl", "9", "--style", "each"}, pixels.c_str()},
        {{"--lvgl", "9", "--threshold", "100"}, pixels.c_str()},
        {{"--lvgl", "9", "--palette", "rgb888"}, pixels.c_str()},
        {{"--lvgl", "9", "--cf", "ARGB8888", "--dither", "atkinson"},
         "--dither does not go with --cf ARGB8888: it dithers colours that lose bits and "
         "palette indices, never alpha"},
        {{"--lvgl", "8", "--cf", "ALPHA_4BIT", "--dither", "bayer4"},
         "--dither does not go with --cf ALPHA_4BIT: it dithers colours that lose bits and "
         "palette indices, never alpha"},
        {{"--lvgl", "9", "--cf", "RAW", "--resize", "4x"}, raw.c_str()},
        {{"--lvgl", "8", "--cf", "RAW_ALPHA", "--background", "FFFFFF"}, raw.c_str()},
        {{"--lvgl", "9", "--cf", "RAW", "--preview", "p.png"},
         "--preview does not go with --cf RAW or RAW_ALPHA"},
        {{"--lvgl", "9", "--cf", "RAW", "--compress", "rle"},
         "--compress does not go with --cf RAW or RAW_ALPHA"},
        {{"--premultiply"}, "--premultiply needs --lvgl 9"},
        {{"--lvgl", "8", "--premultiply"}, "--premultiply needs --lvgl 9"},
        {{"--lvgl", "9", "--cf", "AL88", "--premultiply"},
         "--premultiply needs a --cf of colour and alpha, RGB565A8, ARGB8565, ARGB8888, "
         "ARGB8888_PREMULTIPLIED, I1, I2, I4 or I8, not AL88"},
        {{"--lvgl", "9", "-b", "tall.bmp"}, oneBin.c_str()},
        {{"--lvgl", "8", "-b", "--frames", "all"}, oneBin.c_str()},
    };
    for (const MisfitCase& c : cases) {
        SCOPED_TRACE(c.error);
        // A fresh folder for each case keeps a file made by one run from being blamed on the next.
        TempFolder folder;
        fs::copy(kLvgl + "/inputs", folder.Path(), fs::copy_options::recursive);
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("odd.bmp");
        ExpectUsageError(RunConvert(folder, arguments), c.error);
        // Some cases lack --lvgl, so the ordinary .h and .dat outputs are looked for as well as
        // LVGL's .c and .bin.
        for (const char* made : {"odd.c", "odd.bin", "odd.h", "odd.dat"}) {
            EXPECT_FALSE(fs::exists(folder / made)) << made;
        }
    }
}

// A side over 2047 pixels does not fit LVGL 8's header, a row over 65535
// bytes not LVGL 9's: the picture is rejected, named with the limit.
TEST(KestrinConvertLvgl, PicturesTooLargeForTheHeaderAreRejected) {
    // Here the options are valid and only the resulting picture is too large, so the reason
    // follows the picture's name in the message.
    struct TooLarge {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // The sizes are the first ones past each limit. A side of 2048 is one over 2047, tried as a
    // width for the C file and as a height for the .bin file. ARGB8888 takes four bytes a pixel,
    // so a row of 16384 pixels is 65536 bytes, one over 65535.
    const TooLarge cases[] = {
        {{"--lvgl", "8", "--resize", "2048x1", "--fit", "stretch"},
         "LVGL 8 images take at most 2047 pixels a side"},
        {{"--lvgl", "8", "-b", "--resize", "3x2048", "--fit", "stretch"},
         "LVGL 8 images take at most 2047 pixels a side"},
        {{"--lvgl", "9", "--cf", "ARGB8888", "--resize", "16384x1", "--fit", "stretch"},
         "LVGL 9 images take at most 65535 bytes a row"},
    };
    for (const TooLarge& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        fs::copy(kLvgl + "/inputs", folder.Path(), fs::copy_options::recursive);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.begin(), "-q");
        arguments.push_back("tall.bmp");
        const Outcome outcome = RunConvert(folder, arguments);
        // The status is 1, for a picture that failed, and not the 64 of a usage error. The whole
        // of stderr is compared, so any further line would fail the test.
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, std::string("kestrin-convert: tall.bmp: ") + c.reason + "\n");
        EXPECT_FALSE(fs::exists(folder / "tall.c"));
        EXPECT_FALSE(fs::exists(folder / "tall.bin"));
    }
    // With 2047 the picture fits.
    TempFolder folder;
    fs::copy(kLvgl + "/inputs", folder.Path(), fs::copy_options::recursive);
    // Apart from -q, these are the options of the second case above with the height one lower, so
    // the pair pins the limit between 2047 and 2048.
    EXPECT_EQ(RunConvert(folder, {"-q", "--lvgl", "8", "-b", "--resize", "3x2047", "--fit",
                                  "stretch", "tall.bmp"})
                  .status,
              0);
}

}  // namespace
}  // namespace kestrin::testing
