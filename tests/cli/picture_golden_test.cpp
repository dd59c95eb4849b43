// PNG and JPEG files through the paths whose bytes could differ between the
// Linux build's libspng and TurboJPEG and the Windows build's own static
// builds of them (libspng's palette expansion, TurboJPEG's progressive
// decoding, chroma upsampling and colour conversion, with or without their
// SIMD code), compared byte for byte with headers that the Linux build wrote.
// The Windows build runs this test under Wine, so the expected files stand
// for the same bytes on both systems; GIF frames are held to theirs by
// picture_inputs_test.cpp, and whether any of these bytes are right is the
// business of tests/tools/picture_corpus_check.py, which Wine cannot run.
//
// The files, written once by Pillow 9.4: palette_alpha.png, 12 x 8, a 4-bit
// palette of six colours with tRNS alphas 255, 0, 128, 255, 40, 200;
// progressive_420_exif6.jpg, 13 x 9 (odd sides, so the chroma upsampling
// meets its edges), quality 85, 4:2:0, EXIF orientation 6.

#include <gtest/gtest.h>

#include "convert_process.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

struct PictureCase {
    const char* what;
    std::vector<std::string> options;
    std::string input;  // in tests/data/pictures
    std::string golden;
};

const PictureCase kPictureCases[] = {
    {"PNG, 4-bit palette with partial transparency, over a background",
     {"-f", "rgb565", "--background", "2050E0"},
     "palette_alpha.png",
     "palette_alpha_rgb565.h.expected"},
    {"JPEG, progressive, 4:2:0, 13 x 9, EXIF orientation 6",
     {},
     "progressive_420_exif6.jpg",
     "progressive_420_exif6.h.expected"},
};

// The moment of the expected files, as in the worked examples.
const ProcessInput kMomentOfTheExpectedFiles = {{{"SOURCE_DATE_EPOCH", "1715074887"}}, "", ""};

TEST(KestrinConvertPictures, EachGivesTheLinuxBuildsHeader) {
    const std::string data = std::string(KESTRIN_TEST_DATA) + "/pictures/";
    for (const PictureCase& c : kPictureCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"-q", "-o", "out.h", data + c.input});
        const Outcome outcome = RunConvert(folder, arguments, kMomentOfTheExpectedFiles);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFile(folder / "out.h"), ReadFile(data + c.golden));
    }
}

}  // namespace
}  // namespace kestrin::testing
