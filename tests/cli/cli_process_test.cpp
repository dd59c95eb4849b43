// kestrin-convert as a process: its exit status, stdout and stderr, for every
// way an input or a run can end.

#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

#include "bitmap_builder.h"
#include "convert_process.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSeparator(54, '-');

std::vector<std::uint8_t> GoodBitmap() {
    return BuildBitmap(PatternBitmap(3, 2));
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

std::string ConvertedLines(int width, int height) {
    return Lines({"resolution x=" + std::to_string(width), "resolution y=" + std::to_string(height),
                  "total pixel size=" + std::to_string(width * height), "number of colors =24",
                  "reading BMP file...", "writing output file...", "OK - Conversion finished"});
}

struct CliCase {
    const char* what;
    std::function<void(const TempFolder&)> setUp;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
};

std::vector<CliCase> Cases() {
    auto good = [](const TempFolder& f) { f.Write("good.bmp", GoodBitmap()); };
    return {
        {"one good input, bare name",
         good,
         {"good.bmp"},
         0,
         Lines({kSeparator, "Input file:good.bmp", "Output file:good.h"}) + ConvertedLines(3, 2) +
             "Files closed\n",
         ""},
        {"quiet", good, {"-q", "-b", "-m", "good.bmp"}, 0, "", ""},
        {"empty path",
         good,
         {"", "good.bmp"},
         2,
         Lines({kSeparator, "Input file:", "No File given", kSeparator, "Input file:good.bmp",
                "(previous Output file will be appended)", "resolution x=3", "resolution y=2",
                "total pixel size=6", "number of colors =24", "reading BMP file..."}),
         "kestrin-convert: : No File given\nkestrin-convert: E/A-Fehler 103.\n"},
        {"only an empty path",
         nullptr,
         {""},
         1,
         Lines({kSeparator, "Input file:", "No File given"}),
         "kestrin-convert: : No File given\n"},
        {"missing input",
         good,
         {"missing.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:missing.bmp", "Output file:missing.h", kSeparator,
                "Input file:good.bmp", "(previous Output file will be appended)"}) +
             ConvertedLines(3, 2) + "Files closed\n",
         "kestrin-convert: missing.bmp: Error - File is empty !\n"},
        {"empty input",
         [](const TempFolder& f) { f.Write("empty.bmp", {}); },
         {"-b", "empty.bmp"},
         1,
         Lines({kSeparator, "Input file:empty.bmp", "Output file:empty.dat", "Files closed"}),
         "kestrin-convert: empty.bmp: Error - File is empty !\n"},
        {"wrong signature",
         [](const TempFolder& f) {
             f.Write("x.bmp", {'B', 'A', 1, 2});
         },
         {"x.bmp"},
         1,
         Lines({kSeparator, "Input file:x.bmp", "Output file:x.h", "Error - Not a bitmap file !",
                "Files closed"}),
         "kestrin-convert: x.bmp: Error - File is no bitmap !\n"},
        {"too many pixels",
         [](const TempFolder& f) {
             BitmapLayout layout;
             layout.widthField = 1000;
             layout.heightField = 414;
             f.Write("big.bmp", BuildBitmap(layout));
         },
         {"big.bmp"},
         1,
         Lines({kSeparator, "Input file:big.bmp", "Output file:big.h",
                "Error - Bitmap must not exceed 413000 pixels !", "resolution x=1000",
                "resolution y=414", "total pixel size=414000", "number of colors =24",
                "ERRORS during conversion !", "Files closed"}),
         "kestrin-convert: big.bmp: Error - bitmap too large!\n"},
        // Pictures of other kinds go the decoders' way: one decoded, then
        // refused for its size, and one of a kind that is refused.
        {"too large, 8 bits with a palette",
         [](const TempFolder& f) {
             BitmapLayout layout;
             layout.widthField = 1000;
             layout.heightField = 414;
             layout.bitsPerPixel = 8;
             layout.gapBytes = 1024;
             std::vector<std::uint8_t> bytes = BuildBitmap(layout);
             bytes.resize(bytes.size() + 1000 * 414);
             f.Write("big.bmp", bytes);
         },
         {"big.bmp"},
         1,
         Lines({kSeparator, "Input file:big.bmp", "Output file:big.h", "resolution x=1000",
                "resolution y=414", "total pixel size=414000",
                "picture format: BMP, 8 bit/pixel with palette",
                "Error - Bitmap must not exceed 413000 pixels !", "ERRORS during conversion !",
                "Files closed"}),
         "kestrin-convert: big.bmp: Error - bitmap too large!\n"},
        {"embedded JPEG",
         [](const TempFolder& f) {
             BitmapLayout layout;
             layout.widthField = 100;
             layout.heightField = 100;
             layout.bitsPerPixel = 16;
             std::vector<std::uint8_t> bytes = BuildBitmap(layout);
             bytes[30] = 4;
             f.Write("deep.bmp", bytes);
         },
         {"--binary", "deep.bmp"},
         1,
         Lines({kSeparator, "Input file:deep.bmp", "Output file:deep.dat",
                "Error - BMP with embedded JPEG data is not supported",
                "ERRORS during conversion !", "Files closed"}),
         "kestrin-convert: deep.bmp: BMP with embedded JPEG data is not supported\n"},
        {"end of file before a pixel",
         [](const TempFolder& f) {
             auto bytes = GoodBitmap();
             bytes.resize(54 + 12);
             f.Write("cut.bmp", bytes);
         },
         {"cut.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h", "resolution x=3",
                "resolution y=2", "total pixel size=6", "number of colors =24",
                "reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=2",
                "ERRORS during conversion !", "Files closed"}),
         "kestrin-convert: cut.bmp: ERROR : Unexpected end of file ! x=1 y=2\n"},
        {"binary output blocked by a folder",
         [](const TempFolder& f) {
             f.Write("good.bmp", GoodBitmap());
             fs::create_directory(f / "good.dat");
         },
         {"-b", "good.bmp"},
         1,
         Lines(
             {kSeparator, "Input file:good.bmp", "Output file:good.dat", "Error opening file...!"}),
         "kestrin-convert: good.bmp: Error opening file...!\n"},
        {"header output blocked by a folder",
         [](const TempFolder& f) {
             f.Write("good.bmp", GoodBitmap());
             fs::create_directory(f / "good.h");
         },
         {"good.bmp"},
         2,
         Lines({kSeparator, "Input file:good.bmp", "Output file:good.h"}),
         "kestrin-convert: good.h: E/A-Fehler 103.\n"},
        {"one byte",
         [](const TempFolder& f) { f.Write("one.bmp", {'B'}); },
         {"one.bmp"},
         2,
         Lines({kSeparator, "Input file:one.bmp", "Output file:one.h"}),
         "kestrin-convert: one.bmp: Versuch hinter dem Dateiende zu lesen.\n"},
        {"path too long",
         nullptr,
         {std::string(256, 'n') + ".bmp"},
         2,
         Lines({kSeparator, "Input file:" + std::string(256, 'n') + ".bmp",
                "Output file:" + std::string(256, 'n') + ".h"}),
         "kestrin-convert: " + std::string(256, 'n') + ".bmp: Ungültiger Dateiname.\n"},
        {"last option wins", good, {"-b", "-H", "-m", "-c", "-q", "good.bmp"}, 0, "", ""},
        {"version", nullptr, {"--version"}, 0, "Kestrin Media Converter V3.2\n", ""},
    };
}

TEST(KestrinConvert, EveryEndingHasItsStatusLogAndMessages) {
    for (const CliCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        if (c.setUp) {
            c.setUp(folder);
        }
        Outcome outcome = RunConvert(folder, c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

TEST(KestrinConvert, OptionsChooseTheOutput) {
    TempFolder folder;
    folder.Write("good.bmp", GoodBitmap());
    ASSERT_EQ(RunConvert(folder, {"-q", "--header", "--mono", "good.bmp"}).status, 0);
    const std::string header = ReadFile(folder / "good.h");
    EXPECT_NE(header.find("/* FORMAT = Monochrome */"), std::string::npos);
    EXPECT_NE(header.find("bitmaps[][6] = {"), std::string::npos);
    ASSERT_EQ(RunConvert(folder, {"-q", "-b", "-c", "good.bmp"}).status, 0);
    EXPECT_EQ(ReadFile(folder / "good.dat").size(), 18u);
    ASSERT_EQ(RunConvert(folder, {"-q", "-c", "-m", "-b", "good.bmp"}).status, 0);
    EXPECT_EQ(ReadFile(folder / "good.dat").size(), 6u);
}

TEST(KestrinConvert, UsageErrorsExplainThemselves) {
    TempFolder folder;
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "kestrin-convert: no FILE given\n"},
        {{"-x", "a.bmp"}, "kestrin-convert: unknown option '-x'\n"},
        {{"--colour", "a.bmp"}, "kestrin-convert: unknown option '--colour'\n"},
    };
    for (const auto& [arguments, reason] : cases) {
        Outcome outcome = RunConvert(folder, arguments);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.substr(0, reason.size()), reason);
        EXPECT_NE(outcome.err.find("Usage: kestrin-convert [OPTION]... FILE..."),
                  std::string::npos);
    }
    Outcome help = RunConvert(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: kestrin-convert [OPTION]... FILE...\n", 0), 0u);
    EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace kestrin::testing
