// What the reader makes of unusual header fields and of files that end early.

#include "run_fixture.h"

namespace kestrin::testing {
namespace {

struct ReaderCase {
    const char* what;
    // The raw 32-bit field as it goes into the file. Only its low 24 bits count as the width, and
    // the same holds for the height.
    std::uint32_t widthField;
    std::uint32_t heightField;
    std::size_t fileSize;          // 0: the whole bitmap, plus 5 extra bytes that nobody reads
    std::vector<std::string> log;  // after the "Output file:" line
};

// These lines come before the resolution lines, and "reading BMP file..." never follows them: the
// size is judged before any pixel is read.
const std::vector<std::string> kRejectedTooLarge = {
    "[box] Input Format Error: Error - bitmap too large!",
    "Error - Bitmap must not exceed 413000 pixels !"};

std::vector<ReaderCase> Cases() {
    // Takes `head` by value, so the shared rejection lines are copied and not changed.
    auto tail = [](std::vector<std::string> head, std::vector<std::string> rest) {
        head.insert(head.end(), rest.begin(), rest.end());
        return head;
    };
    // 0xFFFFFF9C is -100 as a signed number, but its low 24 bits are 16777116, so a top-down
    // height is taken as a huge one. 16777217 and 16777316 are 2^24 + 1 and 2^24 + 100, which
    // leaves 1 and 100. In the last case a row is 6 bytes plus 2 of padding, so 62 bytes hold the
    // header and one row, and reading stops at x=1 y=2.
    return {
        {"top-down height", 1, 0xFFFFFF9C, 0,
         tail(kRejectedTooLarge,
              {"resolution x=1", "resolution y=16777116", "total pixel size=16777116",
               "number of colors =24", "ERRORS during conversion !"})},
        {"largest dimensions", 0xFFFFFF, 0xFFFFFF, 54,
         tail(kRejectedTooLarge,
              {"resolution x=16777215", "resolution y=16777215", "total pixel size=281474943156225",
               "number of colors =24", "ERRORS during conversion !"})},
        {"high bytes ignored",
         16777217,
         16777316,
         0,
         {"resolution x=1", "resolution y=100", "total pixel size=100", "number of colors =24",
          "reading BMP file...", "writing output file...", "OK - Conversion finished"}},
        {"width zero",
         0,
         5,
         54,
         {"resolution x=0", "resolution y=5", "total pixel size=0", "number of colors =24",
          "reading BMP file...", "writing output file...", "OK - Conversion finished"}},
        {"height zero",
         16777215,
         0,
         54,
         {"resolution x=16777215", "resolution y=0", "total pixel size=0", "number of colors =24",
          "reading BMP file...", "writing output file...", "OK - Conversion finished"}},
        {"header only",
         1,
         1,
         54,
         {"resolution x=1", "resolution y=1", "total pixel size=1", "number of colors =24",
          "reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=1",
          "ERRORS during conversion !"}},
        {"second row missing",
         2,
         2,
         62,
         {"resolution x=2", "resolution y=2", "total pixel size=4", "number of colors =24",
          "reading BMP file...", "ERROR : Unexpected end of file ! x=1 y=2",
          "ERRORS during conversion !"}},
    };
}

TEST_F(RunFixture, HeaderFieldsAndEarlyEndsGiveTheirLogLines) {
    for (const ReaderCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        BitmapLayout layout;
        layout.widthField = c.widthField;
        layout.heightField = c.heightField;
        std::vector<std::uint8_t> bytes;
        if (c.fileSize == 0) {
            layout = PatternBitmap(c.widthField & 0xFFFFFF, c.heightField & 0xFFFFFF);
            // PatternBitmap was given the masked sizes, so the raw fields, high bytes included,
            // have to be put back.
            layout.widthField = c.widthField;
            layout.heightField = c.heightField;
            // A bitmap over the limit is refused from its header, so its pixels need not go into
            // the file. The product is taken in 64 bits, as two 24-bit sides can exceed 32.
            if ((c.widthField & 0xFFFFFF) * std::uint64_t{c.heightField & 0xFFFFFF} > 413000) {
                layout.pixels.clear();
            }
            bytes = BuildBitmap(layout);
            bytes.insert(bytes.end(), 5, 0xEE);
        } else {
            bytes = BuildBitmap(layout);
            // Cuts or fills the file to exactly the size the case names.
            bytes.resize(c.fileSize, 0x11);
        }
        const std::string input = folder.Write("case.bmp", bytes);
        // The fixture is shared by all cases, so earlier events would otherwise shift the lines
        // compared below.
        feedback.events.clear();
        Run({input}, /*header=*/false);
        ASSERT_FALSE(ioError) << ioMessage;
        auto log = feedback.LogAndBoxes();
        // Guards the range below, which skips three lines at the front and one at the back and
        // would be invalid on a shorter log.
        ASSERT_GE(log.size(), 4u);
        std::vector<std::string> afterFrame(log.begin() + 3, log.end() - 1);
        EXPECT_EQ(afterFrame, c.log);
        EXPECT_EQ(log.back(), "Files closed");
    }
}

// The 8 x 4 size gives 32 pixels, so the 16th-pixel rule applies exactly twice. The count is
// compared exactly: a pump added or dropped in any stage fails the test.
TEST_F(RunFixture, GoodBitmapPumpsAfterEveryPixelReadAndWhileWriting) {
    // A good bitmap pumps messages after every pixel read and before every
    // 16th pixel written, so the window stays alive during a large one.
    Run({WriteBitmap("pump.bmp", PatternBitmap(8, 4))}, /*header=*/false);
    // 32 pixels read, one pump after the rows, one per input, two while writing.
    EXPECT_EQ(feedback.pumps, 32 + 1 + 1 + 2);
}

}  // namespace
}  // namespace kestrin::testing
