// Whole runs around the rules that keep a header compilable and every input
// safe: the array declared with the first bitmap read in full, bitmaps larger
// than a row or compressed refused, and an output that would replace one of
// its own inputs never created. Each case gives the whole log with its boxes,
// the output's bytes and what is left in the folder.

#include <filesystem>

#include "run_fixture.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// The 2 x 2 arrow of the expected files: 12 bytes in colour.
std::vector<std::uint8_t> Arrow() {
    BitmapLayout layout;
    layout.widthField = 2;
    layout.heightField = 2;
    // Stored bottom row first: blue and white below, red and green on top. The output starts with
    // the top row, hence FF 00 00, 00 FF 00, 00 00 FF, FF FF FF.
    layout.pixels = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    return BuildBitmap(layout);
}

// The arrow ending after its first row: the end of the file comes before a pixel.
std::vector<std::uint8_t> CutArrow() {
    auto bytes = Arrow();
    // 54 bytes of headers and one row of 6 bytes padded to 8. The size fields still promise two
    // rows, so reading fails at the first pixel of the second one, logged as x=1 y=2.
    bytes.resize(62);
    return bytes;
}

std::vector<std::uint8_t> CompressedArrow() {
    auto bytes = Arrow();
    // Offset 30 is the compression field. Size, depth and pixels stay the arrow's, so nothing else
    // can cause the refusal.
    PutLittleEndian(bytes, 30, 4, 4);  // run-length encoded, 24 bits
    return bytes;
}

std::vector<std::uint8_t> Single(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    BitmapLayout layout;
    layout.widthField = 1;
    layout.heightField = 1;
    layout.pixels = {{red, green, blue}};
    return BuildBitmap(layout);
}

std::string Text(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::uint8_t> ThreeByTwo() {
    // 18 bytes in colour, against the arrow's 12.
    return BuildBitmap(PatternBitmap(3, 2));
}

// The number counts the inputs given, not the bitmaps converted: it stays 2 when one of them is
// cut short or refused. The time is literal text, so the runs must see exactly this clock time.
const std::string kProlog2 =
    "/* HEADERFILE CONTAINING 2 BITMAPS */\r\n/* CREATED :  05/07/24 09:41:27 */\r\n \r\n";
const std::string kArrowComment =
    "/* BITMAP \"arrow\" */\r\n/* SIZE : X=2 Y=2 PIXEL */\r\n/* FORMAT = RGB888 Color */\r\n";
// Ends without a closing brace because that depends on what follows: "}," when another input is
// still to come, "} };" after the last one.
const std::string kArrowData =
    "{\r\n0xFF,0x00,0x00,0x00,0xFF,0x00,0x00,0x00,0xFF,0xFF,0xFF,0xFF\r\n";

// "total pixel size" is a count of pixels, 4 for the arrow, and "number of colors" shows the bits
// per pixel.
std::vector<std::string> Info(int width, int height, int bits = 24) {
    return {"resolution x=" + std::to_string(width), "resolution y=" + std::to_string(height),
            "total pixel size=" + std::to_string(width * height),
            "number of colors =" + std::to_string(bits)};
}

const std::vector<std::string> kConverted = {"reading BMP file...", "writing output file...",
                                             "OK - Conversion finished"};

// One run: files are put into a new folder, inputs are converted in their order, and the other
// fields say what must be found afterwards. An ioError of std::nullopt means that the run returned
// without throwing, even if it logged errors.
struct RuleCase {
    const char* what;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
    std::vector<std::string> inputs;  // names in the folder; "" is an empty path
    bool header;
    std::optional<int> ioError;
    // "@" stands for the folder and its separator.
    std::vector<std::vector<std::string>> log;
    std::string output;  // its name, and its bytes below
    std::string outputBytes;
    std::vector<std::string> entries;  // the folder afterwards
};

// The output is named after the first path, even when that bitmap fails: cut.bmp gives cut.h. The
// array is declared once a bitmap has been read in full, so [][12] follows the comment of cut but
// precedes that of arrow. Where the output is also an input, a header run stops at once with 103,
// while a binary run logs the failed opening and tries the next input; there a.dat is no bitmap,
// so no write is reached and no code arises.
std::vector<RuleCase> Cases() {
    return {
        {"a first bitmap cut short leaves its comment, the next one declares the array",
         {{"cut.bmp", CutArrow()}, {"arrow.bmp", Arrow()}},
         {"cut.bmp", "arrow.bmp"},
         true,
         std::nullopt,
         {Frame("@cut.bmp", "Output file:@cut.h"),
          Info(2, 2),
          {"reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=2",
           "ERRORS during conversion !"},
          Frame("@arrow.bmp", kAppended),
          Info(2, 2),
          kConverted,
          {"Files closed"}},
         "cut.h",
         kProlog2 +
             "/* BITMAP \"cut\" */\r\n/* SIZE : X=2 Y=2 PIXEL */\r\n/* FORMAT = RGB888 Color */\r\n"
             "const PROGMEM byte bitmaps[][12] = {\r\n" +
             kArrowComment + kArrowData + "} };\r\n",
         {"arrow.bmp", "cut.bmp", "cut.h"}},
        {"the only bitmap cut short: comments only, no declaration, no closing",
         {{"cut.bmp", CutArrow()}},
         {"cut.bmp"},
         true,
         std::nullopt,
         {Frame("@cut.bmp", "Output file:@cut.h"),
          Info(2, 2),
          {"reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=2",
           "ERRORS during conversion !", "Files closed"}},
         "cut.h",
         "/* HEADERFILE CONTAINING 1 BITMAPS */\r\n/* CREATED :  05/07/24 09:41:27 */\r\n \r\n"
         "/* BITMAP \"cut\" */\r\n/* SIZE : X=2 Y=2 PIXEL */\r\n/* FORMAT = RGB888 Color */\r\n",
         {"cut.bmp", "cut.h"}},
        {"a later bitmap larger than the row is refused before its comment",
         {{"arrow.bmp", Arrow()}, {"wide.bmp", ThreeByTwo()}},
         {"arrow.bmp", "wide.bmp"},
         true,
         std::nullopt,
         {Frame("@arrow.bmp", "Output file:@arrow.h"),
          Info(2, 2),
          kConverted,
          Frame("@wide.bmp", kAppended),
          Info(3, 2),
          {"[box] Input Format Error: Error - Bitmap larger than the first one !",
           "Error - Bitmap must not be larger than the first bitmap !",
           "ERRORS during conversion !", "Files closed"}},
         "arrow.h",
         kProlog2 + "const PROGMEM byte bitmaps[][12] = {\r\n" + kArrowComment + kArrowData +
             "},\r\n};\r\n",
         {"arrow.bmp", "arrow.h", "wide.bmp"}},
        {"a smaller later bitmap still fits",
         {{"arrow.bmp", Arrow()}, {"dot.bmp", Single(0x12, 0x34, 0x56)}},
         {"arrow.bmp", "dot.bmp"},
         true,
         std::nullopt,
         {Frame("@arrow.bmp", "Output file:@arrow.h"),
          Info(2, 2),
          kConverted,
          Frame("@dot.bmp", kAppended),
          Info(1, 1),
          kConverted,
          {"Files closed"}},
         "arrow.h",
         kProlog2 + "const PROGMEM byte bitmaps[][12] = {\r\n" + kArrowComment + kArrowData +
             "},\r\n/* BITMAP \"dot\" */\r\n/* SIZE : X=1 Y=1 PIXEL */\r\n"
             "/* FORMAT = RGB888 Color */\r\n{\r\n0x12,0x34,0x56\r\n} };\r\n",
         {"arrow.bmp", "arrow.h", "dot.bmp"}},
        {"a larger bitmap is fine in a binary file",
         {{"arrow.bmp", Arrow()}, {"wide.bmp", ThreeByTwo()}},
         {"arrow.bmp", "wide.bmp"},
         false,
         std::nullopt,
         {Frame("@arrow.bmp", "Output file:@arrow.dat"),
          Info(2, 2),
          kConverted,
          Frame("@wide.bmp", kAppended),
          Info(3, 2),
          kConverted,
          {"Files closed"}},
         "arrow.dat",
         std::string("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\xFF\xFF\xFF"
                     "\x15\x28\x5F\x1C\x35\x7E\x23\x42\x9D\x00\x01\x02\x07\x0E\x21\x0E\x1B\x40",
                     30),
         {"arrow.bmp", "arrow.dat", "wide.bmp"}},
        {"a compressed bitmap is refused",
         {{"rle.bmp", CompressedArrow()}, {"arrow.bmp", Arrow()}},
         {"rle.bmp", "arrow.bmp"},
         true,
         std::nullopt,
         {Frame("@rle.bmp", "Output file:@rle.h"),
          Info(2, 2),
          {"[box] Input Format Error: Error - Compressed bitmap !",
           "Error - Bitmap must not be compressed !", "ERRORS during conversion !"},
          Frame("@arrow.bmp", kAppended),
          Info(2, 2),
          kConverted,
          {"Files closed"}},
         "rle.h",
         kProlog2 + "const PROGMEM byte bitmaps[][12] = {\r\n" + kArrowComment + kArrowData +
             "} };\r\n",
         {"arrow.bmp", "rle.bmp", "rle.h"}},
        {"a header given as the input is not emptied",
         {{"x.h", Arrow()}},
         {"x.h"},
         true,
         103,
         {Frame("@x.h", "Output file:@x.h")},
         "x.h",
         Text(Arrow()),
         {"x.h"}},
        {"a binary output that is a later input is not created",
         {{"a.bmp", Arrow()}, {"a.dat", {1, 2, 3}}},
         {"a.bmp", "a.dat"},
         false,
         std::nullopt,
         {Frame("@a.bmp", "Output file:@a.dat"),
          {"Error opening file...!"},
          Frame("@a.dat", kAppended),
          {"[box] Input File Error: Error - File is no bitmap !", "Error - Not a bitmap file !"}},
         "a.dat",
         std::string("\x01\x02\x03", 3),
         {"a.bmp", "a.dat"}},
        {"an output that does not exist yet but is named again as an input",
         {{"pic.bmp", Arrow()}},
         {"pic.bmp", "sub/../pic.h"},
         true,
         103,
         {Frame("@pic.bmp", "Output file:@pic.h")},
         "pic.bmp",
         Text(Arrow()),
         {"pic.bmp"}},
        {"an empty first path: the failing write comes once the pixels are read",
         {{"arrow.bmp", Arrow()}},
         {"", "arrow.bmp"},
         true,
         103,
         {{kSeparator, "Input file:", "No File given"},
          Frame("@arrow.bmp", kAppended),
          Info(2, 2),
          {"reading BMP file..."}},
         "arrow.bmp",
         Text(Arrow()),
         {"arrow.bmp"}},
    };
}

class HeaderRulesTest : public RunFixture {};

TEST_F(HeaderRulesTest, EveryCaseGivesItsWholeLogOutputAndFolder) {
    for (const RuleCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // More than one case writes arrow.h, and leftovers of an earlier case would also show up
        // in the listing below.
        TempFolder caseFolder;
        const std::string at = caseFolder.Path().string() + "/";
        for (const auto& [name, bytes] : c.files) {
            caseFolder.Write(name, bytes);
        }
        std::vector<std::string> inputs;
        for (const std::string& name : c.inputs) {
            // An empty path must reach the run as it is; with the folder in front it would name
            // the folder itself.
            inputs.push_back(name.empty() ? name : at + name);
        }
        // feedback belongs to the fixture and lives through the whole loop, so the previous case's
        // events would otherwise be part of this log.
        feedback.events.clear();
        Run(inputs, c.header);
        // Cases without a code come after one that ended with 103, so Run must not carry an old
        // code over.
        EXPECT_EQ(ioError, c.ioError) << ioMessage;

        std::vector<std::string> expectedLog;
        for (const auto& part : c.log) {
            for (std::string line : part) {
                if (auto place = line.find('@'); place != std::string::npos) {
                    // Replaces the first '@' of a line: with a folder /tmp/t, "Output file:@cut.h"
                    // becomes "Output file:/tmp/t/cut.h".
                    line.replace(place, 1, at);
                }
                expectedLog.push_back(line);
            }
        }
        EXPECT_EQ(feedback.LogAndBoxes(), expectedLog);
        EXPECT_EQ(ReadFile(caseFolder / c.output), c.outputBytes);

        std::vector<std::string> entries;
        // Lists the top level, where an output that should not exist, or a folder made for
        // "sub/../pic.h", would appear.
        for (const auto& entry : fs::directory_iterator(caseFolder.Path())) {
            entries.push_back(entry.path().filename().string());
        }
        // The iterator's order is unspecified, so the names are sorted here and each case lists
        // them in sorted order.
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, c.entries);
    }
}

TEST_F(HeaderRulesTest, AnOutputLinkedToAnInputIsNotCreated) {
    const std::string first = WriteBitmap("first.bmp", PatternBitmap(2, 1));
    const std::string second = folder.Write("second.bmp", Arrow());
    // first.dat is the second input under another name.
    fs::create_hard_link(second, folder / "first.dat");
    // The output name first.dat differs from both input paths. It is the second input through the
    // link alone, so comparing names would not notice it.
    Run({first, second}, /*header=*/false);
    // The first input just logs the failed opening. The second is a complete bitmap, so unlike
    // a.dat in the table it gets as far as its write, and that ends the run with 103.
    EXPECT_EQ(ioError, 103);
    // Both names share one content, so creating first.dat would have emptied this input.
    EXPECT_EQ(ReadFile(second), Text(Arrow()));
    const auto log = feedback.LogAndBoxes();
    // Entries 0 to 2 are the frame of the first input, so the failed opening is reported right
    // after it.
    EXPECT_EQ(log[3], "Error opening file...!");
}

}  // namespace
}  // namespace kestrin::testing
