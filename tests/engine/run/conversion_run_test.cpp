// Whole runs: the order of the stages, the log, the output files and what
// becomes of a run when an input is rejected or a file operation fails.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "open_handles.h"
#include "run_fixture.h"
#include "state/pixel_encoding.h"
#include "worked_examples.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// The exact event list fixes the order: progress goes to 0 at the start and to 100 before the only
// input is touched, and the output name is reported before the picture's size. The second run
// shows that the binary choice changes the extension along with the contents.
TEST_F(RunFixture, ArrowInColourMatchesTheExpectedHeaderAndBinary) {
    const std::string input = WriteBitmap("arrow.bmp", Arrow());
    Run({input});
    EXPECT_EQ(ReadFile(folder / "arrow.h"), Golden("arrow_color.h.expected"));
    const std::string output = folder / "arrow.h";
    EXPECT_EQ(feedback.events,
              (std::vector<std::string>{
                  "[progress] 0", "[progress] 100", kSeparator, "Input file:" + input,
                  "[output] " + output, "[status] Output File : " + output, "Output file:" + output,
                  "resolution x=2", "resolution y=2", "total pixel size=4", "number of colors =24",
                  "reading BMP file...", "writing output file...", "OK - Conversion finished",
                  "Files closed"}));
    EXPECT_EQ(outputPath, output);

    Run({input}, /*header=*/false);
    EXPECT_FALSE(ioError);
    EXPECT_EQ(ReadFile(folder / "arrow.dat"), Golden("arrow_color.dat.expected"));
    EXPECT_EQ(outputPath, folder / "arrow.dat");
}

TEST_F(RunFixture, TwoGreyBitmapsMatchTheExpectedHeaderAndBinary) {
    std::vector<int> rising;
    // 0x10 to 0xC0 in steps of 0x10 are twelve different greys, one for each pixel of the 3 x 4
    // picture, so a misplaced pixel shows.
    for (int grey = 0x10; grey <= 0xC0; grey += 0x10) {
        rising.push_back(grey);
    }
    const std::string f1 = WriteBitmap("f1.bmp", GreyBitmap(rising));
    const std::string f2 = WriteBitmap("f2.bmp", GreyBitmap(std::vector<int>(12, 0xFF)));

    Run({f1, f2}, /*header=*/true, /*color=*/false);
    EXPECT_FALSE(ioError);
    EXPECT_EQ(ReadFile(folder / "f1.h"), Golden("f1_f2_mono.h.expected"));
    auto log = ConvertedInputLog(f2, "(previous Output file will be appended)", 3, 4);
    EXPECT_EQ(feedback.LogAndBoxes(),
              Joined({ConvertedInputLog(f1, "Output file:" + folder / "f1.h", 3, 4),
                      log,
                      {"Files closed"}}));

    Run({f1, f2}, /*header=*/false, /*color=*/false);
    EXPECT_EQ(ReadFile(folder / "f1.dat"), Golden("f1_f2_mono.dat.expected"));
}

TEST_F(RunFixture, ThreeInputsShareOneFileAndMoveTheProgressOncePerInput) {
    std::vector<std::string> inputs;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
        inputs.push_back(WriteBitmap(name, PatternBitmap(5, 3)));
    }
    Run(inputs, /*header=*/false);
    std::vector<std::string> progress;
    for (const auto& event : feedback.events) {
        if (event.rfind("[progress]", 0) == 0) {
            progress.push_back(event);
        }
    }
    // Before input i, counted from 1, the progress becomes i * 100 / 3 with the fraction cut off.
    EXPECT_EQ(progress, (std::vector<std::string>{"[progress] 0", "[progress] 33", "[progress] 66",
                                                  "[progress] 100"}));
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Files closed");
    // 15 pixels of 3 bytes each, three times: every byte reaches the disk, not
    // only the full 128-byte blocks.
    const std::string bytes = ReadFile(folder / "a.dat");
    // 135 = 128 + 7, so the last seven bytes reach the file only when the buffer is emptied at the
    // end. The padding byte of each 15-byte row must not appear in the output.
    ASSERT_EQ(bytes.size(), 135u);
    EXPECT_EQ(bytes.substr(0, 45), bytes.substr(45, 45));
    EXPECT_EQ(bytes.substr(0, 45), bytes.substr(90, 45));
}

// With a count of seven the paths come from the list and the edit field's text goes unused. The
// percentages are cut, not rounded: 2 * 100 / 7 = 28.57 gives 28. No output is opened for an empty
// path, so no "Files closed" follows.
TEST_F(RunFixture, ProgressIsSetBeforeEachInputEvenAnEmptyOne) {
    RunWith(7, std::vector<std::string>(7), "ignored", true, true);
    std::vector<std::string> expected = {"[progress] 0"};
    for (int percent : {14, 28, 42, 57, 71, 85, 100}) {
        expected.push_back("[progress] " + std::to_string(percent));
        expected.push_back(kSeparator);
        expected.push_back("Input file:");
        expected.push_back("No File given");
    }
    EXPECT_EQ(feedback.events, expected);
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// A count of 0 wins over a filled edit field: the run ends after its first progress event, with no
// separator logged.
TEST_F(RunFixture, NothingSelectedDoesNothingButResetTheProgress) {
    RunWith(0, {}, folder / "x.bmp", true, true);
    EXPECT_EQ(feedback.events, (std::vector<std::string>{"[progress] 0"}));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// The count decides the source: 1 takes the edit field although two paths are listed, 2 takes the
// list although the edit field holds text. The second half checks listed.h alone, since typed.h is
// still there from the first half.
TEST_F(RunFixture, OneInputComesFromTheEditFieldAndMoreFromTheSelection) {
    const std::string typed = WriteBitmap("typed.bmp", PatternBitmap(1, 1));
    const std::string listed = WriteBitmap("listed.bmp", PatternBitmap(1, 1));
    RunWith(1, {listed, listed}, typed, true, true);
    EXPECT_TRUE(fs::exists(folder / "typed.h"));
    EXPECT_FALSE(fs::exists(folder / "listed.h"));

    RunWith(2, {listed, typed}, "not a path", true, true);
    EXPECT_TRUE(fs::exists(folder / "listed.h"));
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Files closed");
}

TEST_F(RunFixture, EmptyEditFieldLogsNoFileGiven) {
    RunWith(1, {}, "", true, true);
    EXPECT_EQ(feedback.LogAndBoxes(),
              (std::vector<std::string>{kSeparator, "Input file:", "No File given"}));
    EXPECT_TRUE(fs::is_empty(folder.Path()));
}

// The rows of a bitmap are padded to four bytes, and the output runs from the
// picture's top row down.
TEST_F(RunFixture, EveryRowPaddingIsSkippedAndRowsComeOutTopDown) {
    // Rows of 3, 6, 9, 12 and 15 bytes need 1, 2, 3, 0 and 1 bytes of padding, so each possible
    // padding occurs.
    for (std::uint32_t width = 1; width <= 5; ++width) {
        SCOPED_TRACE(width);
        const BitmapLayout layout = PatternBitmap(width, 3);
        const std::string input = WriteBitmap("w.bmp", layout);
        Run({input}, /*header=*/false);
        ASSERT_FALSE(ioError);
        std::string expected;
        // The layout holds the bottom row first, as the file does, so the picture's top row is row
        // 2. The output has each pixel as red, green, blue.
        for (int row = 2; row >= 0; --row) {
            for (std::uint32_t x = 0; x < width; ++x) {
                const Rgb& p = layout.pixels[static_cast<std::size_t>(row) * width + x];
                expected += {static_cast<char>(p.red), static_cast<char>(p.green),
                             static_cast<char>(p.blue)};
            }
        }
        EXPECT_EQ(ReadFile(folder / "w.dat"), expected);
    }
}

TEST_F(RunFixture, HeaderDataLinesHoldTenPixels) {
    // 11 pixels in grey: a line of ten ending in a comma, then one without.
    BitmapLayout layout;
    layout.widthField = 11;
    layout.heightField = 1;
    for (int i = 0; i < 11; ++i) {
        layout.pixels.push_back({0, 0, 0});
    }
    // The odd one out is the eleventh pixel, which shows that it is the one moved to the second
    // line.
    layout.pixels[10] = {255, 255, 255};
    Run({WriteBitmap("eleven.bmp", layout)}, /*header=*/true, /*color=*/false);
    const std::string text = ReadFile(folder / "eleven.h");
    const std::string data =
        "{\r\n0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,\r\n0xFF\r\n} };\r\n";
    EXPECT_EQ(text.substr(text.size() - data.size()), data);
}

// --- Rejected inputs --------------------------------------------------------

TEST_F(RunFixture, FirstInputNotABitmapStillCreatesTheFile) {
    // The second letter is wrong, so the file is turned down on its signature before the header
    // fields, which four bytes could not supply, are needed.
    const std::string bad = folder.Write("bad.bmp", {'B', 'A', 0, 0});
    const std::string good = WriteBitmap("good.bmp", Arrow());
    Run({bad, good});
    // The output takes its name from the first input, rejected or not, and its heading counts both
    // inputs. The row length 12 is 2 * 2 * 3 bytes, taken from good.bmp.
    EXPECT_EQ(feedback.LogAndBoxes(),
              Joined({{kSeparator, "Input file:" + bad, "Output file:" + folder / "bad.h",
                       "[box] Input File Error: Error - File is no bitmap !",
                       "Error - Not a bitmap file !"},
                      ConvertedInputLog(good, "(previous Output file will be appended)", 2, 2),
                      {"Files closed"}}));
    // The declaration comes with the first bitmap that passed its checks.
    EXPECT_EQ(ReadFile(folder / "bad.h"),
              "/* HEADERFILE CONTAINING 2 BITMAPS */\r\n/* CREATED :  05/07/24 09:41:27 */\r\n \r\n"
              "const PROGMEM byte bitmaps[][12] = {\r\n/* BITMAP \"good\" */\r\n"
              "/* SIZE : X=2 Y=2 PIXEL */\r\n/* FORMAT = RGB888 Color */\r\n{\r\n"
              "0xFF,0x00,0x00,0x00,0xFF,0x00,0x00,0x00,0xFF,0xFF,0xFF,0xFF\r\n} };\r\n");
}

// A file of no bytes, a path that does not exist and a folder are treated alike: each is skipped
// after one box, and the output opened for good.bmp stays usable across them.
TEST_F(RunFixture, EmptyMissingAndFolderInputsGetTheEmptyBoxOnly) {
    const std::string empty = folder.Write("empty.bmp", {});
    const std::string missing = folder / "missing.bmp";
    fs::create_directory(folder / "folder.bmp");
    const std::string good = WriteBitmap("good.bmp", Arrow());
    Run({good, empty, missing, folder / "folder.bmp"}, /*header=*/false);
    const auto log = feedback.LogAndBoxes();
    for (const std::string& input : {empty, missing, folder / "folder.bmp"}) {
        auto at = std::find(log.begin(), log.end(), "Input file:" + input);
        ASSERT_NE(at, log.end());
        EXPECT_EQ(*(at + 1), "(previous Output file will be appended)");
        EXPECT_EQ(*(at + 2), "[box] Input File Error: Error - File is empty !");
        // The box is the input's last event. After it comes either the final "Files closed" or the
        // next input's separator, so no "ERRORS during conversion !" is logged for these inputs.
        EXPECT_TRUE(at + 3 == log.end() - 1 || *(at + 3) == kSeparator) << *(at + 3);
    }
    EXPECT_EQ(log.back(), "Files closed");
    EXPECT_EQ(ReadFile(folder / "good.dat"), Golden("arrow_color.dat.expected"));
}

// Mode 0444 takes away the right to write, so the input has to be opened for reading only.
TEST_F(RunFixture, ReadOnlyInputConverts) {
    const std::string input = WriteBitmap("locked.bmp", Arrow());
    ::chmod(input.c_str(), 0444);
    Run({input}, /*header=*/false);
    EXPECT_EQ(ReadFile(folder / "locked.dat"), Golden("arrow_color.dat.expected"));
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Files closed");
}

TEST_F(RunFixture, PixelLimitAndBitDepthRejectionsGoOnWithTheNextInput) {
    BitmapLayout tooLarge;
    // One pixel over the limit. The layout needs no pixels, since the header alone decides.
    tooLarge.widthField = 413001;
    tooLarge.heightField = 1;
    BitmapLayout sixteenBit;
    sixteenBit.widthField = 100;
    sixteenBit.heightField = 100;
    sixteenBit.bitsPerPixel = 16;
    const std::string large = WriteBitmap("large.bmp", tooLarge);
    const std::string shallow = WriteBitmap("shallow.bmp", sixteenBit);
    const std::string good = WriteBitmap("good.bmp", Arrow());
    Run({large, shallow, good});
    // The rejections come at different points: the pixel limit before the resolution lines, the
    // bit depth after them. Neither ends the run, and the third input is converted into large.h.
    EXPECT_EQ(
        feedback.LogAndBoxes(),
        Joined(
            {{kSeparator, "Input file:" + large, "Output file:" + folder / "large.h",
              "[box] Input Format Error: Error - bitmap too large!",
              "Error - Bitmap must not exceed 413000 pixels !", "resolution x=413001",
              "resolution y=1", "total pixel size=413001", "number of colors =24",
              "ERRORS during conversion !"},
             {kSeparator, "Input file:" + shallow, "(previous Output file will be appended)",
              "resolution x=100", "resolution y=100", "total pixel size=10000",
              "number of colors =16", "[box] Input Format Error: Error - No 24 bit/pixel bitmap !",
              "Error - Bitmap must be true color (24-bit/pixel) !", "ERRORS during conversion !"},
             ConvertedInputLog(good, "(previous Output file will be appended)", 2, 2),
             {"Files closed"}}));
    // The row size never comes from a rejected bitmap.
    const std::string text = ReadFile(folder / "large.h");
    // The declaration follows the heading at once, with 12 as its row length and not 413001 * 3 or
    // 100 * 100 * 3 from the inputs before it.
    EXPECT_NE(text.find("\r\n \r\nconst PROGMEM byte bitmaps[][12] = {\r\n/* BITMAP \"good\" */"),
              std::string::npos)
        << text;
}

TEST_F(RunFixture, ExactlyTheLimitIsAccepted) {
    BitmapLayout layout;
    layout.widthField = 413000;
    layout.heightField = 1;
    layout.pixels.assign(413000, {1, 2, 3});
    Run({WriteBitmap("limit.bmp", layout)}, /*header=*/false);
    EXPECT_FALSE(ioError);
    EXPECT_EQ(ReadFile(folder / "limit.dat").size(), 3u * 413000);
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Files closed");
}

// --- A header that compiles -----------------------------------------------

bool CompilesAsCpp(const std::string& header, const std::string& folder) {
    // The small program supplies `byte` and `PROGMEM`, which the header expects from its
    // surroundings, and reads bitmaps[0][0], so the array must exist with two dimensions.
    const std::string source = folder + "/use.cpp";
    // The unnamed stream is closed at the end of this statement, so the whole source is written
    // out before the compiler starts.
    std::ofstream(source) << "typedef unsigned char byte;\n#define PROGMEM\n#include \"" << header
                          << "\"\nint main() { return bitmaps[0][0]; }\n";
    // -fsyntax-only checks the code without producing an object file, and -Werror makes a warning
    // fail the test too. The quotes keep paths with spaces in one piece.
    const std::string command = std::string("\"") + KESTRIN_CXX_COMPILER +
                                "\" -fsyntax-only -Werror \"" + source + "\" 2>&1";
    return std::system(command.c_str()) == 0;
}

TEST_F(RunFixture, HeaderCompilesWhateverTheLastInputDid) {
#ifdef _WIN32
    GTEST_SKIP() << "the compiler of this build is a program of the build machine, which cannot "
                    "be started from here; the Linux suite compiles the same bytes";
#endif
    const std::string good = WriteBitmap("good.bmp", Arrow());
    const std::string second = WriteBitmap("second.bmp", Arrow());
    const std::string bad = folder.Write("bad.bmp", {'x', 'y'});
    BitmapLayout emptyLayout;
    emptyLayout.widthField = 0;
    emptyLayout.heightField = 7;
    const std::string noPixels = WriteBitmap("nopixels.bmp", emptyLayout);
    auto truncated = BuildBitmap(Arrow());
    truncated.resize(62);  // the first row whole, the second missing
    const std::string cut = folder.Write("cut.bmp", truncated);

    // How the array is closed depends on the last input, so the lists end in a second picture, a
    // rejected file, one without pixels and one that breaks off. The fifth starts with the picture
    // without pixels, so the declaration must also suit the good one after it.
    const std::vector<std::vector<std::string>> runs = {
        {good, second}, {good, bad}, {good, noPixels}, {good, cut}, {noPixels, good}};
    for (const auto& inputs : runs) {
        SCOPED_TRACE(inputs.back());
        Run(inputs);
        ASSERT_FALSE(ioError) << ioMessage;
        EXPECT_TRUE(CompilesAsCpp(outputPath, folder.Path().string())) << ReadFile(outputPath);
    }
    // A bitmap without pixels adds no block at all; the array is closed at the end.
    Run({good, noPixels});
    const std::string text = ReadFile(outputPath);
    // The good picture's block ends in a comma although no other block follows. C++ allows a
    // trailing comma in an initializer list, so the array still compiles.
    const std::string tail =
        "0xFF\r\n},\r\n/* BITMAP \"nopixels\" */\r\n/* SIZE : X=0 Y=7 PIXEL */\r\n"
        "/* FORMAT = RGB888 Color */\r\n};\r\n";
    // Without this the unsigned subtraction below would wrap for a short file and substr would
    // throw.
    ASSERT_GT(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

// --- Pixel data further on ---------------------------------------------------

TEST_F(RunFixture, PixelDataAfterALargerHeaderOrAPaletteIsFoundByItsOffset) {
    const std::string classic = WriteBitmap("classic.bmp", PatternBitmap(3, 2));
    BitmapLayout modern = PatternBitmap(3, 2);
    // The longer header and the gap move the pixel data further into the file while the pixels
    // stay the same; a reader that assumed position 54 would take other bytes for colours.
    modern.infoHeaderSize = 124;
    modern.gapBytes = 1024;
    const std::string shifted = WriteBitmap("shifted.bmp", modern);
    Run({classic}, false);
    Run({shifted}, false);
    EXPECT_FALSE(ioError);
    EXPECT_EQ(ReadFile(folder / "shifted.dat"), ReadFile(folder / "classic.dat"));

    // An offset beyond the end of the file stops at the end: no pixel there.
    auto bytes = BuildBitmap(PatternBitmap(3, 2));
    // Offset 10 holds the position of the pixel data. 100000 lies past the end of this small file,
    // and the outcome is the log line for a missing pixel, not an I/O error.
    PutLittleEndian(bytes, 10, 100000, 4);
    Run({folder.Write("far.bmp", bytes)}, false);
    EXPECT_FALSE(ioError);
    const auto log = feedback.LogAndBoxes();
    EXPECT_EQ(log[log.size() - 3], "ERROR : Unexpected end of file ! x=1 y=1");
    EXPECT_EQ(log[log.size() - 2], "ERRORS during conversion !");
}

// --- Output that cannot be created ------------------------------------------

TEST_F(RunFixture, BinaryOutputBlockedByAFolderIsReportedAndLaterInputsEndTheRun) {
    const std::string input = WriteBitmap("pic.bmp", Arrow());
    // A folder in the output's place makes the open fail. For a binary output this is logged and
    // the input given up, with ioError unset and no "Files closed".
    fs::create_directory(folder / "pic.dat");
    Run({input}, /*header=*/false);
    EXPECT_FALSE(ioError);
    EXPECT_EQ(feedback.LogAndBoxes(), (std::vector<std::string>{kSeparator, "Input file:" + input,
                                                                "Output file:" + folder / "pic.dat",
                                                                "Error opening file...!"}));

    // With a second input the run goes on after the failed open, reads that bitmap and fails only
    // when it comes to write, as no output is open.
    const std::string second = WriteBitmap("second.bmp", Arrow());
    feedback.events.clear();
    Run({input, second}, /*header=*/false);
    EXPECT_EQ(ioError, 103);
    EXPECT_EQ(WithFullStop(ioMessage), "E/A-Fehler 103.");
    EXPECT_EQ(feedback.LogAndBoxes().back(), "writing output file...");
    EXPECT_TRUE(fs::is_directory(folder / "pic.dat"));
}

// Unlike the binary output, a header that cannot be opened ends the run at once: the log stops at
// the output name, without "Error opening file...!".
TEST_F(RunFixture, HeaderOutputBlockedByAFolderEndsTheRun) {
    const std::string input = WriteBitmap("pic.bmp", Arrow());
    fs::create_directory(folder / "pic.h");
    Run({input});
    EXPECT_EQ(ioError, 103);
    EXPECT_EQ(feedback.LogAndBoxes(),
              (std::vector<std::string>{kSeparator, "Input file:" + input,
                                        "Output file:" + folder / "pic.h"}));
}

// --- Failing file operations -------------------------------------------------

int OpenDescriptors() {
    return static_cast<int>(OpenHandleCount());
}

TEST_F(RunFixture, ShortFilesEndTheRunWithReadPastTheEnd) {
    auto header = BuildBitmap(Arrow());
    // An end inside a field or a pixel is an I/O error, while an end between two pixels is only
    // logged. Arrow's last row has 6 bytes of pixels and 2 of padding, so cutting 3 takes the
    // padding and the last byte of the last pixel.
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"one byte", {'B'}},
        {"twenty bytes", std::vector<std::uint8_t>(header.begin(), header.begin() + 20)},
        {"one byte short of the last pixel",
         std::vector<std::uint8_t>(header.begin(), header.end() - 3)},
    };
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        feedback.events.clear();
        Run({folder.Write("short.bmp", bytes)});
        EXPECT_EQ(ioError, 100);
        EXPECT_EQ(WithFullStop(ioMessage), "Versuch hinter dem Dateiende zu lesen.");
        const auto log = feedback.LogAndBoxes();
        EXPECT_NE(log.back(), "OK - Conversion finished");
        EXPECT_NE(log.back(), "Files closed");
    }
}

TEST_F(RunFixture, AnIoErrorClosesTheRunsFilesAndKeepsWhatWasWritten) {
    const std::string good = WriteBitmap("arrow.bmp", Arrow());
    // The signature is right but the header breaks off, so the error strikes in the second input,
    // when arrow.h is open and already holds a picture.
    const std::string cut = folder.Write("cut.bmp", {'B', 'M', 0});
    const int before = OpenDescriptors();
    Run({good, cut});
    EXPECT_EQ(ioError, 100);
    EXPECT_EQ(OpenDescriptors(), before);
    // Everything written before the error is on the disk, unfinished as it is.
    std::string expected = Golden("arrow_color.h.expected");
    // The expected text is the file of a single picture changed in two places: the heading counts
    // 2 inputs, and the final "} };" gives way to "},", which ends a block with another to follow.
    expected[expected.find("1 BITMAPS")] = '2';
    expected.resize(expected.size() - std::string("} };\r\n").size());
    expected += "},\r\n";
    EXPECT_EQ(ReadFile(folder / "arrow.h"), expected);
}

TEST_F(RunFixture, DiskFullShowsAtTheWriteThatFillsTheBufferOrAtTheClose) {
#ifdef _WIN32
    GTEST_SKIP() << "needs /dev/full behind a symbolic link; Windows has no device that is "
                    "always full";
#endif
    struct Case {
        const char* what;
        BitmapLayout layout;
        bool header;
        const char* lastLog;
    };
    // A failure shows when a full 128-byte block goes out. The header's text passes 128 bytes
    // before the first pixel, so the log stops at reading. 50 * 3 = 150 bytes overflow the block
    // during the writing. 2 * 2 * 3 = 12 bytes stay buffered until the close, after the success
    // line.
    const Case cases[] = {
        {"line write", PatternBitmap(20, 1), true, "reading BMP file..."},
        {"byte write", PatternBitmap(50, 1), false, "writing output file..."},
        {"flush at close", PatternBitmap(2, 2), false, "OK - Conversion finished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.events.clear();
        const std::string input = WriteBitmap("full.bmp", c.layout);
        const std::string output = folder / (c.header ? "full.h" : "full.dat");
        fs::remove(output);
        // Writes to /dev/full fail for lack of space. A link cannot be created over an existing
        // name, hence the remove before it; removing the link afterwards leaves the device itself
        // alone.
        fs::create_symlink("/dev/full", output);
        Run({input}, c.header);
        EXPECT_EQ(ioError, 112);
        EXPECT_EQ(WithFullStop(ioMessage), "E/A-Fehler 112.");
        EXPECT_EQ(feedback.LogAndBoxes().back(), c.lastLog);
        fs::remove(output);
    }
}

#ifdef _WIN32
TEST_F(RunFixture, PathsOverTheLengthLimitEndTheRun) {
    // The folder's own path counts; pad the name so the whole path has the length wanted.
    auto pathOfLength = [&](std::size_t length, const std::string& extension) {
        std::string base = folder.Path().string() + "/";
        return base + std::string(length - base.size() - extension.size(), 'p') + extension;
    };
    // 259 characters is the longest path accepted here and 260 is already refused.
    const std::string fits = pathOfLength(259, ".bmp");
    folder.Write(fs::path(fits).filename().string(), BuildBitmap(Arrow()));
    Run({fits});
    EXPECT_FALSE(ioError) << ioMessage;

    const std::string tooLong = pathOfLength(260, ".bmp");
    folder.Write(fs::path(tooLong).filename().string(), BuildBitmap(Arrow()));
    feedback.events.clear();
    Run({tooLong});
    EXPECT_EQ(ioError, 3);
    EXPECT_EQ(WithFullStop(ioMessage), "Ungültiger Dateiname.");
    // The input's length is what ends this run: replacing .bmp by .h turns 260 characters into
    // 258, which would fit. The output name is logged before the failure.
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Output file:" + pathOfLength(258, ".h"));

    // An input that fits but whose output name does not.
    const std::string longOutput = pathOfLength(258, ".b");
    folder.Write(fs::path(longOutput).filename().string(), BuildBitmap(Arrow()));
    Run({longOutput}, /*header=*/false);
    EXPECT_EQ(ioError, 3);
    // 258 - 2 + 4 = 260: the change from .b to .dat is what passes the limit.
    EXPECT_FALSE(fs::exists(pathOfLength(260, ".dat")));
}
#else
TEST_F(RunFixture, DeepPathsWorkAndOnlyNamesTheSystemRefusesEndTheRun) {
    // Build folders nest deep: a path of well over 259 characters converts.
    fs::path deep = folder.Path();
    // Each step adds a separator and 60 characters, so the single names stay short while the whole
    // path grows to at least 320.
    while (deep.string().size() < 320) {
        deep /= std::string(60, 'd');
    }
    fs::create_directories(deep);
    const std::string input = (deep / "logo.bmp").string();
    folder.Write(fs::relative(input, folder.Path()).string(), BuildBitmap(Arrow()));
    Run({input});
    EXPECT_FALSE(ioError) << ioMessage;
    std::string expected = Golden("arrow_color.h.expected");
    // The bitmap's name in the header is the input's file name without folder or extension, and it
    // is the only difference from the expected file for Arrow.
    expected.replace(expected.find("\"arrow\""), 7, "\"logo\"");
    EXPECT_EQ(ReadFile((deep / "logo.h").string()), expected);
    EXPECT_EQ(feedback.LogAndBoxes().back(), "Files closed");

    struct Case {
        const char* what;
        std::string input;
        bool header;
        std::string lastLog;
    };
    // 256 + 4 = 260 characters pass the 255-byte limit that common Linux file systems set for one
    // name. Neither this input nor the next is created, as the system would refuse the name.
    const std::string longName = folder / (std::string(256, 'n') + ".bmp");
    const std::string overPathMax = folder / (std::string(PATH_MAX, 'x') + ".bmp");
    // The input's name fits the file system, the output's (".dat") does not.
    const std::string longOutput = folder / (std::string(253, 'o') + ".b");
    // 253 + 2 = 255 characters just fit, so the input can be written; with .dat the name has 257.
    folder.Write(fs::path(longOutput).filename().string(), BuildBitmap(Arrow()));
    const Case cases[] = {
        {"a name the system refuses", longName, true,
         "Output file:" + folder / (std::string(256, 'n') + ".h")},
        {"a path over PATH_MAX", overPathMax, true,
         "Output file:" + folder / (std::string(PATH_MAX, 'x') + ".h")},
        {"an output name the system refuses", longOutput, false,
         "Output file:" + folder / (std::string(253, 'o') + ".dat")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        feedback.events.clear();
        Run({c.input}, c.header);
        EXPECT_EQ(ioError, 3);
        EXPECT_EQ(WithFullStop(ioMessage), "Ungültiger Dateiname.");
        EXPECT_EQ(feedback.LogAndBoxes().back(), c.lastLog);
    }
    // The iterator does not descend into folders, so the nested ones count once, and a total of 2
    // shows that no output was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator{}), 2)
        << "only the deep folder and the long-named input";
}
#endif

}  // namespace
}  // namespace kestrin::testing

namespace kestrin::testing {
namespace {

// A front end whose pump starts another run, as a Convert click handled
// during a run would.
class ReenteringFeedback : public RecordingFeedback {
  public:
    std::vector<std::string> inputs;
    std::string nestedOutput;
    bool entered = false;

    // `entered` is set before the nested call, so a nested run that pumped in its turn could not
    // start another without end. The nested run reports to this same object but gets its own
    // output path, which keeps the outer run's path untouched.
    void PumpMessages() override {
        if (!entered) {
            entered = true;
            RunConversion(1, inputs, inputs.front(), "Binary", "Color", *this, nestedOutput);
        }
    }
};

TEST_F(RunFixture, ARunStartedDuringARunDoesNothing) {
    const std::string first = WriteBitmap("arrow.bmp", Arrow());
    const std::string other = WriteBitmap("other.bmp", Arrow());
    ReenteringFeedback reentering;
    reentering.inputs = {other};
    // The nested run asks for "Binary" while this one writes a header, so had it done any work,
    // other.dat would exist and the shared events would hold a second separator.
    RunConversion(1, {}, first, "Header", "Color", reentering, outputPath);
    // Makes sure that a second run really was attempted; otherwise the checks below would prove
    // nothing.
    EXPECT_TRUE(reentering.entered);
    EXPECT_EQ(ReadFile(folder / "arrow.h"), Golden("arrow_color.h.expected"));
    EXPECT_FALSE(fs::exists(folder / "other.dat"));
    EXPECT_EQ(std::count(reentering.events.begin(), reentering.events.end(), kSeparator), 1);
    EXPECT_EQ(reentering.events.back(), "Files closed");
}

}  // namespace
}  // namespace kestrin::testing
