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

// Runs kestrin-convert as a child process in a temporary folder and compares its exit status,
// stdout and stderr with what is expected. The small helpers build input bitmaps and the log text
// they should lead to, and a table of cases joins a set-up step, a command line and the three
// results. One test walks that table with a fresh folder for each row. The other tests check
// spelling of option values, the choice of output and the wording of usage errors, and some of
// them read back the files that were made.
const std::string kSeparator(54, '-');
// Second line of a usage error on stderr. It ends in its own newline, so it is appended directly
// after the line with the reason.
const std::string kTryHelp = "Try 'kestrin-convert --help' for more information.\n";

// The input that converts. At 24 bits its 3 x 2 pixels take rows of 9 bytes padded to 12, so 54
// bytes of headers and two rows make 78 bytes. The cut positions in the case table rest on these
// numbers, so another size here would move each cut to a different place.
std::vector<std::uint8_t> GoodBitmap() {
    return BuildBitmap(PatternBitmap(3, 2));
}

// Puts a newline after every line, the last one included, so results can be joined with + and
// still match the log byte for byte. Lines({"a", "b"}) gives "a\nb\n", and an empty list gives an
// empty string.
std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// The part of the log that a successful conversion adds after its file names. The pixel total is
// the product of the sides, so 3 and 2 give 6. The colour line is fixed at 24, so this serves
// 24-bit inputs only. "Files closed" is left to the caller because it comes once at the end of a
// run, not once for each input.
std::string ConvertedLines(int width, int height) {
    return Lines({"resolution x=" + std::to_string(width), "resolution y=" + std::to_string(height),
                  "total pixel size=" + std::to_string(width * height), "number of colors =24",
                  "reading BMP file...", "writing output file...", "OK - Conversion finished"});
}

// A setUp that writes `name`: the headers of `layout`, then `pixelBytes`
// zero bytes for its pixels.
std::function<void(const TempFolder&)> Writes(const char* name, BitmapLayout layout,
                                              std::size_t pixelBytes = 0) {
    // The closure runs long after this function has returned, so it captures by copy. For `name`
    // only the pointer is copied, so callers must pass text that lives on, such as a string
    // literal.
    return [=](const TempFolder& f) {
        std::vector<std::uint8_t> bytes = BuildBitmap(layout);
        // Growing a vector with resize fills it with zeros. The 880 x 528 picture at 24 bits asks
        // for 880 * 528 * 3 = 1393920 bytes, and its rows of 2640 bytes are a multiple of four, so
        // no padding has to be counted. With the default of 0 the file ends where BuildBitmap
        // ended it.
        bytes.resize(bytes.size() + pixelBytes);
        f.Write(name, bytes);
    };
}

// Describes a bitmap by what its header claims, with no check against the data that follows, which
// is how a tiny file can claim 0x7FFFFFFF pixels on a side. Fields not set here keep the defaults
// of BitmapLayout. The palette case passes a gap of 1024 bytes, room for 256 entries of four
// bytes.
BitmapLayout Sized(std::uint32_t width, std::uint32_t height, std::uint16_t bitsPerPixel = 24,
                   std::uint32_t gapBytes = 0) {
    BitmapLayout layout;
    layout.widthField = width;
    layout.heightField = height;
    layout.bitsPerPixel = bitsPerPixel;
    layout.gapBytes = gapBytes;
    return layout;
}

// A setUp that writes `name`: the bytes of `bytes` up to `keep`.
std::function<void(const TempFolder&)> WritesCut(const char* name, std::vector<std::uint8_t> bytes,
                                                 std::size_t keep) {
    // good.bmp is written as well, so that a case can name it second and show that the run goes on
    // after the cut file. Cases that do not name it are unaffected.
    return [=](const TempFolder& f) {
        // Captured values are const inside a lambda that is not mutable, so the shortening needs a
        // copy of its own.
        std::vector<std::uint8_t> cut = bytes;
        // `keep` must not exceed the size of `bytes`: resize would then add zeros instead of
        // cutting.
        cut.resize(keep);
        f.Write(name, cut);
        f.Write("good.bmp", GoodBitmap());
    };
}

// good.bmp, and a folder where its output `output` belongs.
std::function<void(const TempFolder&)> GoodBlockedBy(const char* output) {
    // `output` has to be the name the program derives from good.bmp, good.h or good.dat with -b.
    // With any other name the folder would block nothing and the run would succeed.
    return [=](const TempFolder& f) {
        f.Write("good.bmp", GoodBitmap());
        fs::create_directory(f / output);
    };
}

// One run of the program and everything it must leave on its streams. The rows of the table are
// brace lists, so the order of these fields is the order of the values in each row.
struct CliCase {
    const char* what;
    // May be nullptr, which makes an empty function. The test then skips the step and the run
    // starts without any input files.
    std::function<void(const TempFolder&)> setUp;
    std::vector<std::string> arguments;
    // 0 when nothing failed, 1 when an input could not be used even if another one converted, 2
    // when the output could not be made, 64 for a usage error. Where 1 and 2 both apply, 2 is
    // expected: the name of 300 letters fails as input and as output.
    int status;
    // The whole log, compared exactly. With -q it is empty even when the run fails, while the
    // reason still goes to stderr.
    std::string out;
    std::string err;
};

// Builds the table anew on each call. The set-up steps are only stored here; nothing is written
// until the test calls them with a folder.
std::vector<CliCase> Cases() {
    auto good = [](const TempFolder& f) { f.Write("good.bmp", GoodBitmap()); };
    // The log of good.bmp when it follows an input that failed. The output was already opened
    // under the first input's name, so the log says that it will be appended to, and no second
    // output name appears. "Files closed" ends the run and therefore belongs to this last part.
    const std::string secondGood =
        Lines({kSeparator, "Input file:good.bmp", "(previous Output file will be appended)"}) +
        ConvertedLines(3, 2) + "Files closed\n";
    // The cuts follow from the layout of the 3 x 2 bitmap. Keeping 20 bytes splits the width field
    // at offset 18, and 40 lies past the bits per pixel at 28. 54 + 12 stops right after the first
    // row, 54 + 12 + 4 leaves one byte of the second row's second pixel, and 54 + 10 leaves one of
    // three padding bytes. For the huge bitmap, 25 keeps the whole width but three bytes of the
    // height, hence 16777215 for it in the message.
    return {
        {"one good input, bare name",
         good,
         {"good.bmp"},
         0,
         Lines({kSeparator, "Input file:good.bmp", "Output file:good.h"}) + ConvertedLines(3, 2) +
             "Files closed\n",
         ""},
        {"quiet", good, {"-q", "-b", "-m", "good.bmp"}, 0, "", ""},
        {"empty path first, which would name the output",
         good,
         {"", "good.bmp"},
         64,
         "",
         "kestrin-convert: the first FILE is empty but would name the output: give -o FILE\n" +
             kTryHelp},
        {"only an empty path",
         nullptr,
         {""},
         1,
         Lines({kSeparator, "Input file:", "No File given"}),
         "kestrin-convert: '': empty file name\n"},
        {"an empty path among others",
         good,
         {"-o", "out.h", "good.bmp", ""},
         1,
         Lines({kSeparator, "Input file:good.bmp", "Output file:out.h"}) + ConvertedLines(3, 2) +
             Lines({kSeparator, "Input file:", "No File given", "Files closed"}),
         "kestrin-convert: '': empty file name\n"},
        {"missing input",
         good,
         {"missing.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:missing.bmp", "Output file:missing.h", kSeparator,
                "Input file:good.bmp", "(previous Output file will be appended)"}) +
             ConvertedLines(3, 2) + "Files closed\n",
         "kestrin-convert: missing.bmp: No such file or directory\n"},
#ifndef _WIN32
        {"a missing input whose name holds a newline",
         nullptr,
         {"-q", "no\nsuch.bmp"},
         1,
         "",
         "kestrin-convert: no\\nsuch.bmp: No such file or directory\n"},
#endif
        {"a folder as input",
         [](const TempFolder& f) { fs::create_directory(f / "folder.bmp"); },
         {"-q", "folder.bmp"},
         1,
         "",
         "kestrin-convert: folder.bmp: Is a directory\n"},
        {"empty input",
         [](const TempFolder& f) { f.Write("empty.bmp", {}); },
         {"-b", "empty.bmp"},
         1,
         Lines({kSeparator, "Input file:empty.bmp", "Output file:empty.dat", "Files closed"}),
         "kestrin-convert: empty.bmp: file is empty\n"},
        {"wrong signature",
         [](const TempFolder& f) {
             // The first letter is right and the second is not, so the signature is rejected on
             // both bytes together and not on the first alone.
             f.Write("x.bmp", {'B', 'A', 1, 2});
         },
         {"x.bmp"},
         1,
         Lines({kSeparator, "Input file:x.bmp", "Output file:x.h", "Error - Not a bitmap file !",
                "Files closed"}),
         "kestrin-convert: x.bmp: not a picture (BMP, PNG, JPEG or GIF)\n"},
        // The window's limit of 413,000 pixels is not the command line's: an
        // e-paper picture of 880 x 528 converts, the plain bitmap's way and
        // the decoders' way.
        {"over the window's limit, 24 bits",
         Writes("big.bmp", Sized(880, 528), 880 * 528 * 3),
         {"-q", "-b", "big.bmp"},
         0,
         "",
         ""},
        {"over the window's limit, 8 bits with a palette",
         Writes("big.bmp", Sized(880, 528, 8, 1024), 880 * 528),
         {"-q", "-b", "big.bmp"},
         0,
         "",
         ""},
        // The reader takes three bytes of each size, but names what the file claims.
        {"a header that claims 2147483647 x 2147483647",
         Writes("huge.bmp", Sized(0x7FFFFFFF, 0x7FFFFFFF)),
         {"-q", "huge.bmp"},
         1,
         "",
         "kestrin-convert: huge.bmp: bitmap too large: 2147483647 x 2147483647 pixels (at most "
         "16384 on a side and 64000000 in all)\n"},
        {"over the picture limits, 24 bits: the size and the limit",
         Writes("big.bmp", Sized(20000, 2)),
         {"big.bmp"},
         1,
         Lines({kSeparator, "Input file:big.bmp", "Output file:big.h",
                "Error - bitmap too large: 20000 x 2 pixels (at most 16384 on a side and "
                "64000000 in all)",
                "resolution x=20000", "resolution y=2", "total pixel size=40000",
                "number of colors =24", "ERRORS during conversion !", "Files closed"}),
         "kestrin-convert: big.bmp: bitmap too large: 20000 x 2 pixels (at most 16384 on a side "
         "and 64000000 in all)\n"},
        {"made too large by --resize: a smaller one helps",
         good,
         {"-q", "--resize", "16384x16384", "good.bmp"},
         1,
         "",
         "kestrin-convert: good.bmp: bitmap too large: 16384 x 16384 pixels (at most 16384 on a "
         "side and 64000000 in all); a smaller --resize helps\n"},
        {"embedded JPEG",
         [](const TempFolder& f) {
             // 16 bits per pixel, and the JPEG marker set next, would each keep this from being a
             // plain 24-bit bitmap. The expected message shows that the embedded JPEG is the
             // reason reported.
             std::vector<std::uint8_t> bytes = BuildBitmap(Sized(100, 100, 16));
             // Offset 30 is the low byte of the compression field, where 4 means embedded JPEG
             // data. The field is little-endian, so one byte is enough as long as the others are
             // zero.
             bytes[30] = 4;
             f.Write("deep.bmp", bytes);
         },
         {"--binary", "deep.bmp"},
         1,
         Lines({kSeparator, "Input file:deep.bmp", "Output file:deep.dat",
                "Error - BMP with embedded JPEG data is not supported",
                "ERRORS during conversion !", "Files closed"}),
         "kestrin-convert: deep.bmp: BMP with embedded JPEG data is not supported\n"},
        // A bitmap cut short, wherever the cut lies, is passed over with one
        // reason and the run goes on; the log keeps the lines it had.
        {"cut inside its dimensions",
         WritesCut("cut.bmp", GoodBitmap(), 20),
         {"cut.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h",
                "Error - file ends too early", "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: cut.bmp: file ends too early\n"},
        {"cut inside its header, after the bits per pixel",
         WritesCut("cut.bmp", GoodBitmap(), 40),
         {"cut.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h", "resolution x=3",
                "resolution y=2", "total pixel size=6", "number of colors =24",
                "Error - file ends too early", "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: cut.bmp: file ends too early\n"},
        {"cut before a pixel",
         WritesCut("cut.bmp", GoodBitmap(), 54 + 12),
         {"cut.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h", "resolution x=3",
                "resolution y=2", "total pixel size=6", "number of colors =24",
                "reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=2",
                "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: cut.bmp: file ends too early\n"},
        {"cut inside a pixel",
         WritesCut("cut.bmp", GoodBitmap(), 54 + 12 + 4),
         {"cut.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h", "resolution x=3",
                "resolution y=2", "total pixel size=6", "number of colors =24",
                "reading BMP file...", "Error - file ends too early",
                "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: cut.bmp: file ends too early\n"},
        {"cut inside a row's padding",
         WritesCut("cut.bmp", GoodBitmap(), 54 + 10),
         {"cut.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:cut.bmp", "Output file:cut.h", "resolution x=3",
                "resolution y=2", "total pixel size=6", "number of colors =24",
                "reading BMP file...", "Error - file ends too early",
                "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: cut.bmp: file ends too early\n"},
        {"too large and cut inside its header: the one reason",
         WritesCut("huge.bmp", BuildBitmap(Sized(0x7FFFFFFF, 0x7FFFFFFF)), 25),
         {"huge.bmp", "good.bmp"},
         1,
         Lines({kSeparator, "Input file:huge.bmp", "Output file:huge.h",
                "Error - bitmap too large: 2147483647 x 16777215 pixels (at most 16384 on a side "
                "and 64000000 in all)",
                "resolution x=16777215", "resolution y=16777215",
                "total pixel size=281474943156225", "ERRORS during conversion !"}) +
             secondGood,
         "kestrin-convert: huge.bmp: bitmap too large: 2147483647 x 16777215 pixels (at most "
         "16384 on a side and 64000000 in all)\n"},
        // Too short for the decoder of every bitmap to take: its reason.
        {"8 bits per pixel, too short to tell",
         WritesCut("short.bmp", BuildBitmap(Sized(1, 1, 8)), 40),
         {"-q", "short.bmp"},
         1,
         "",
         "kestrin-convert: short.bmp: truncated BMP header\n"},
        {"8 bits per pixel, too short to tell, an unknown header size",
         [](const TempFolder& f) {
             BitmapLayout layout = Sized(1, 1, 8);
             // 30 is not the size of a known BMP information header. The log still gives the size
             // and the bits per pixel read from the usual offsets, while stderr names the header
             // size, so the two streams carry different reasons here.
             layout.infoHeaderSize = 30;
             f.Write("short.bmp", BuildBitmap(layout));
         },
         {"short.bmp"},
         1,
         Lines({kSeparator, "Input file:short.bmp", "Output file:short.h", "resolution x=1",
                "resolution y=1", "total pixel size=1", "number of colors =8",
                "Error - Bitmap must be true color (24-bit/pixel) !", "ERRORS during conversion !",
                "Files closed"}),
         "kestrin-convert: short.bmp: unsupported BMP header size 30\n"},
        {"binary output blocked by a folder",
         GoodBlockedBy("good.dat"),
         {"-b", "good.bmp"},
         2,
         Lines({kSeparator, "Input file:good.bmp", "Output file:good.dat"}),
         "kestrin-convert: good.dat: Is a directory\n"},
        {"header output blocked by a folder",
         GoodBlockedBy("good.h"),
         {"good.bmp"},
         2,
         Lines({kSeparator, "Input file:good.bmp", "Output file:good.h"}),
         "kestrin-convert: good.h: Is a directory\n"},
        {"one byte: no signature, no picture",
         [](const TempFolder& f) { f.Write("one.bmp", {'B'}); },
         {"one.bmp"},
         1,
         Lines({kSeparator, "Input file:one.bmp", "Output file:one.h",
                "Error - Not a bitmap file !", "Files closed"}),
         "kestrin-convert: one.bmp: not a picture (BMP, PNG, JPEG or GIF)\n"},
        {"path too long: the input passed over, the output not made",
         nullptr,
         {std::string(300, 'n') + ".bmp"},
         2,
         Lines({kSeparator, "Input file:" + std::string(300, 'n') + ".bmp",
                "Output file:" + std::string(300, 'n') + ".h"}),
         "kestrin-convert: " + std::string(300, 'n') + ".bmp: File name too long\n" +
             "kestrin-convert: " + std::string(300, 'n') + ".h: File name too long\n"},
        {"last option wins", good, {"-b", "-H", "-m", "-c", "-q", "good.bmp"}, 0, "", ""},
        {"version", nullptr, {"--version"}, 0, "Kestrin Media Converter V3.2\n", ""},
    };
}

// The checks are EXPECT, so a wrong status does not hide the streams that explain it, and the
// remaining cases still run.
TEST(KestrinConvert, EveryEndingHasItsStatusLogAndMessages) {
    for (const CliCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // A new folder for each case: the rows reuse names such as good.bmp, cut.bmp and good.h,
        // and a leftover output or blocking folder would change the next result.
        TempFolder folder;
        if (c.setUp) {
            c.setUp(folder);
        }
        // The arguments are bare file names, which keeps the changing path of the temporary folder
        // out of the expected text.
        Outcome outcome = RunConvert(folder, c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
    }
}

// Names of formats, styles, fits, filters and dithers in any letter case.
TEST(KestrinConvert, NamesTakeAnyLetterCase) {
    TempFolder folder;
    folder.Write("good.bmp", GoodBitmap());
    // Both runs get the same fixed moment, so a date written into the output cannot make the two
    // files differ.
    const ProcessInput epoch = {{{"SOURCE_DATE_EPOCH", "0"}}, "", ""};
    // ASSERT, because the comparison at the end means nothing unless the lower-case run made its
    // file.
    ASSERT_EQ(
        RunConvert(folder,
                   {"-q", "-f", "mono1", "--style", "each", "--resize", "4x4", "--fit", "cover",
                    "--filter", "nearest", "--dither", "atkinson", "-o", "lower.h", "good.bmp"},
                   epoch)
            .status,
        0);
    Outcome upper =
        RunConvert(folder,
                   {"-q", "-f", "MONO1", "--style", "Each", "--resize", "4x4", "--fit", "COVER",
                    "--filter", "Nearest", "--dither", "ATKINSON", "-o", "upper.h", "good.bmp"},
                   epoch);
    EXPECT_EQ(upper.status, 0) << upper.err;
    // Comparing whole files shows that each value was understood as the same choice and not merely
    // accepted. It holds only while the output does not mention its own file name, since the two
    // names differ.
    EXPECT_EQ(ReadFile(folder / "upper.h"), ReadFile(folder / "lower.h"));
}

TEST(KestrinConvert, OptionsChooseTheOutput) {
    TempFolder folder;
    folder.Write("good.bmp", GoodBitmap());
    // The long option names are used here and the short ones below, so both spellings are covered.
    ASSERT_EQ(RunConvert(folder, {"-q", "--header", "--mono", "good.bmp"}).status, 0);
    const std::string header = ReadFile(folder / "good.h");
    EXPECT_NE(header.find("/* FORMAT = Monochrome */"), std::string::npos);
    // The inner bound is the number of elements for one picture: 3 * 2 pixels with one element
    // each in monochrome give 6.
    EXPECT_NE(header.find("bitmaps[][6] = {"), std::string::npos);
    ASSERT_EQ(RunConvert(folder, {"-q", "-b", "-c", "good.bmp"}).status, 0);
    // Colour takes three bytes for each pixel: 3 * 2 * 3 = 18, with no row padding carried over
    // from the bitmap.
    EXPECT_EQ(ReadFile(folder / "good.dat").size(), 18u);
    ASSERT_EQ(RunConvert(folder, {"-q", "-c", "-m", "-b", "good.bmp"}).status, 0);
    // One byte for each pixel gives 6. That shows two things: -m overrides the earlier -c, and the
    // second run replaces good.dat, which would hold 24 bytes if it were appended to.
    EXPECT_EQ(ReadFile(folder / "good.dat").size(), 6u);
}

// One line naming the problem and where help is, not the whole help.
TEST(KestrinConvert, UsageErrorsExplainThemselves) {
    // The folder stays empty. a.bmp does not exist, so a status of 64 also shows that the options
    // are judged before an input is opened; a missing input would give 1.
    TempFolder folder;
    // Each pair holds the arguments and the reason without the program name before it or the help
    // hint after it. Control characters in a value are expected back in escaped form, so the
    // message remains a single line.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, "no FILE given"},
        {{"-x", "a.bmp"}, "unknown option '-x'"},
        {{"--colour", "a.bmp"}, "unknown option '--colour'; did you mean --color?"},
        {{"--formt=mono1", "a.bmp"}, "unknown option '--formt'; did you mean --format?"},
        {{"--fromat", "mono1", "a.bmp"}, "unknown option '--fromat'; did you mean --format?"},
        {{"--dither-method", "a.bmp"}, "unknown option '--dither-method'"},
        {{"--fi", "a.bmp"}, "unknown option '--fi'; it may be --files-from, --fit, --filter"},
        {{"--style", "C++", "a.bmp"}, "--style 'C++': arduino, c, each or xbm"},
        {{"--invert=yes", "a.bmp"}, "option '--invert' takes no argument"},
        {{"--binary=", "a.bmp"}, "option '--binary' takes no argument"},
        {{"--l", "a.bmp"}, "unknown option '--l'; it may be --lvgl, --list-options"},
        {{"--style", "c\nx\x01", "a.bmp"}, "--style 'c\\nx\\x01': arduino, c, each or xbm"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        Outcome outcome = RunConvert(folder, arguments);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.out, "");
        // An exact match, so a usage error that printed the full help or a second reason would
        // fail.
        EXPECT_EQ(outcome.err, "kestrin-convert: " + reason + "\n" + kTryHelp);
    }
    Outcome help = RunConvert(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the very start, so this tests the beginning of the
    // help and leaves the rest free to change.
    EXPECT_EQ(help.out.rfind("Usage: kestrin-convert [OPTION]... FILE...\n", 0), 0u);
    EXPECT_EQ(help.err, "");
}

}  // namespace
}  // namespace kestrin::testing
