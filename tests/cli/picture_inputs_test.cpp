// PNG, JPEG and GIF inputs of kestrin-convert as a process: whole outputs
// against expected files, the log of a picture, recognition by content, and
// refusals. Pixels of every kind of file are checked against Pillow by
// tests/tools/picture_corpus_check.py.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert_process.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPictures = std::string(KESTRIN_TEST_DATA) + "/pictures/";
const ProcessInput kMomentOfTheExpectedFiles = {{{"SOURCE_DATE_EPOCH", "1715074887"}}, "", ""};

void CopyPicture(const TempFolder& folder, const std::string& picture, const std::string& as) {
    fs::copy_file(kPictures + picture, folder / as);
}

struct ExpectedFileCase {
    const char* what;
    std::string input;
    std::vector<std::string> options;
    std::string output;
    std::string expected;
};

// four_frames.gif: a 4 x 3 screen; a whole frame with a transparent pixel
// (kept), a 2 x 2 patch (cleared to transparent), a 2 x 1 patch with a
// transparent pixel (restored), a 1 x 1 patch.
const ExpectedFileCase kExpectedFileCases[] = {
    {"every frame, each the canvas after it",
     "four_frames.gif",
     {"--frames", "all"},
     "four_frames.h",
     "four_frames_all.h.expected"},
    {"the first frame only",
     "four_frames.gif",
     {},
     "four_frames.h",
     "four_frames_first.h.expected"},
    {"alpha over the background",
     "rgba.png",
     {"-b", "--background", "336699"},
     "rgba.dat",
     "rgba_over_336699.dat.expected"},
};

TEST(PictureInputs, WholeOutputsAreTheExpectedFiles) {
    for (const ExpectedFileCase& c : kExpectedFileCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CopyPicture(folder, c.input, c.input);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-q", "-o", c.output, c.input});
        const Outcome outcome = RunConvert(folder, arguments, kMomentOfTheExpectedFiles);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFile(folder / c.output), ReadFile(kPictures + c.expected));
    }
}

TEST(PictureInputs, LogsAPictureInTheBitmapsFrame) {
    TempFolder folder;
    CopyPicture(folder, "rgba.png", "rgba.png");
    const Outcome outcome = RunConvert(folder, {"-b", "rgba.png"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "------------------------------------------------------\n"
              "Input file:rgba.png\n"
              "Output file:rgba.dat\n"
              "resolution x=3\n"
              "resolution y=2\n"
              "total pixel size=6\n"
              "picture format: PNG, 8-bit RGBA\n"
              "writing output file...\n"
              "OK - Conversion finished\n"
              "Files closed\n");
}

// Each frame's lines say which frame of how many it is; a picture of several
// frames converted without --frames all says that only the first is.
TEST(PictureInputs, FramesAreCountedInTheLog) {
    TempFolder folder;
    CopyPicture(folder, "four_frames.gif", "four_frames.gif");
    const auto framesLines = [](const std::string& log) {
        std::string lines;
        for (std::size_t at = 0; at < log.size();) {
            const std::size_t end = log.find('\n', at);
            const std::string line = log.substr(at, end - at);
            if (line.starts_with("frame ") || line.find(" frames: ") != std::string::npos) {
                lines += line + "\n";
            }
            at = end + 1;
        }
        return lines;
    };
    const Outcome all = RunConvert(folder, {"-b", "--frames", "all", "four_frames.gif"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(framesLines(all.out), "frame 1 of 4\nframe 2 of 4\nframe 3 of 4\nframe 4 of 4\n");
    const Outcome first = RunConvert(folder, {"-b", "four_frames.gif"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(framesLines(first.out),
              "4 frames: only the first is converted (--frames all converts each)\n");
}

// In --style each a frame's array carries its comment's number; a still
// picture whose name is already taken gets a further suffix.
TEST(PictureInputs, EachStyleNumbersFramesAsTheirComments) {
    TempFolder folder;
    CopyPicture(folder, "four_frames.gif", "four_frames.gif");
    CopyPicture(folder, "rgba.png", "four_frames_1.png");
    const Outcome outcome = RunConvert(folder,
                                       {"-q", "--frames", "all", "-f", "mono1", "--style", "each",
                                        "-o", "each.h", "four_frames.gif", "four_frames_1.png"},
                                       kMomentOfTheExpectedFiles);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadFile(folder / "each.h"), ReadFile(kPictures + "four_frames_each.h.expected"));
}

// A file goes by its signature whatever its name says.
TEST(PictureInputs, RecognisedByContentNotByName) {
    TempFolder folder;
    CopyPicture(folder, "rgba.png", "rgba.png");
    ASSERT_EQ(RunConvert(folder, {"-q", "-b", "-o", "expected.dat", "rgba.png"}).status, 0);
    for (const char* name : {"picture.jpg", "picture.bmp", "picture.gif", "picture"}) {
        SCOPED_TRACE(name);
        CopyPicture(folder, "rgba.png", name);
        const Outcome outcome = RunConvert(folder, {"-b", "-o", "out.dat", name});
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find("picture format: PNG, 8-bit RGBA\n"), std::string::npos);
        EXPECT_EQ(ReadFile(folder / "out.dat"), ReadFile(folder / "expected.dat"));
        fs::remove(folder / name);
    }
}

struct RefusalCase {
    std::string input;
    std::string reason;
};

const RefusalCase kRefusalCases[] = {
    {"cmyk.jpg", "JPEG in CMYK/YCCK colours is not supported"},
    // A picture may be wider than a bitmap, but not unless --resize makes it narrower.
    {"too_wide.png",
     "bitmap too large: 20000 x 10 pixels (at most 16384 on a side and 64000000 in all)"},
    {"no_table.gif", "GIF frame 1: no colour table"},
};

// Each refusal names its reason; the run goes on with the next input, and
// leaves no output unless asked to keep it.
TEST(PictureInputs, RefusalsNameTheirReasonAndTheRunGoesOn) {
    for (const RefusalCase& c : kRefusalCases) {
        SCOPED_TRACE(c.input);
        TempFolder folder;
        CopyPicture(folder, c.input, c.input);
        CopyPicture(folder, "rgba.png", "rgba.png");
        const Outcome refused = RunConvert(folder, {"-o", "out.h", c.input, "rgba.png"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err, "kestrin-convert: " + c.input + ": " + c.reason + "\n");
        EXPECT_NE(refused.out.find("picture format: PNG, 8-bit RGBA\n"), std::string::npos);
        EXPECT_FALSE(fs::exists(folder / "out.h"));

        const Outcome kept = RunConvert(folder, {"-q", "-k", "-o", "out.h", c.input, "rgba.png"});
        EXPECT_EQ(kept.status, 1);
        EXPECT_NE(ReadFile(folder / "out.h").find("/* BITMAP \"rgba\" */"), std::string::npos);
    }
}

}  // namespace
}  // namespace kestrin::testing
