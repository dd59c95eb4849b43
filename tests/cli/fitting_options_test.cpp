// The options that fit a picture to a display: every combination that makes
// no sense, and every value out of range, is a usage error naming the
// option, before any file is touched.

#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap_builder.h"
#include "cli_cases.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

// Runs the converter once for each row of bad options and has ExpectUsageError compare the outcome
// with the row's message. The rows share one folder, whose only file is a valid input, so a
// complaint has to come from the options and not from the picture. After the last row the folder
// is listed once, which shows that no refused run left a file behind.
TEST(KestrinConvertFitting, UsageErrorsNameTheOption) {
    // Each row holds the options under test and the message they must give. Limits are tried one
    // step outside: --threshold takes 0 to 255, so -1 and 256 are refused, and 12a shows that
    // digits followed by a letter are no number. With --resize 10x, the unknown filter is what
    // gets reported, while --fit cover is refused because it needs the second side too.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--threshold", "100", "--preview", "p.png"}, "--threshold needs --format mono1"},
        {{"-f", "grey4", "--threshold", "100"}, "--threshold needs --format mono1"},
        {{"-f", "mono1", "--threshold", "256"}, "--threshold '256': a number from 0 to 255"},
        {{"-f", "mono1", "--threshold", "-1"}, "--threshold '-1': a number from 0 to 255"},
        {{"-f", "mono1", "--threshold", "12a"}, "--threshold '12a': a number from 0 to 255"},
        {{"--resize", "10x", "--fit", "cover"}, "--fit needs both sides of --resize (WxH)"},
        {{"--resize", "x10", "--fit", "stretch"}, "--fit needs both sides of --resize (WxH)"},
        {{"--fit", "contain"}, "--fit needs both sides of --resize (WxH)"},
        {{"--resize", "10x10", "--fit", "fill"}, "--fit 'fill': contain, cover or stretch"},
        {{"--filter", "box"}, "--filter needs --resize"},
        {{"--resize", "10x", "--filter", "bilinear"},
         "--filter 'bilinear': box, nearest, triangle or lanczos3"},
        {{"--gamma-resize"}, "--gamma-resize needs --resize"},
        {{"--resize", "0x10"}, "--resize '0x10': WxH, Wx or xH, each side 1 to 16384"},
        {{"--resize", "16385x"}, "--resize '16385x': WxH, Wx or xH, each side 1 to 16384"},
        {{"--resize", "x"}, "--resize 'x': WxH, Wx or xH, each side 1 to 16384"},
        {{"--resize", "10"}, "--resize '10': WxH, Wx or xH, each side 1 to 16384"},
        {{"--resize", "4x4x4"}, "--resize '4x4x4': WxH, Wx or xH, each side 1 to 16384"},
        {{"--rotate", "45"}, "--rotate '45': 90, 180 or 270"},
        {{"--rotate", "-90"}, "--rotate '-90': 90, 180 or 270"},
        {{"--flip", "hv"}, "--flip 'hv': h or v"},
        {{"--dither", "atkinson"},
         "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le, rgb332, an index "
         "format or a --panel"},
        {{"-m", "--dither", "bayer4"},
         "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le, rgb332, an index "
         "format or a --panel"},
        {{"-f", "alpha1", "--dither", "bayer8"},
         "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le, rgb332, an index "
         "format or a --panel"},
        {{"-f", "mono1", "--dither", "bayer2"},
         "--dither 'bayer2': none, floyd-steinberg, atkinson, bayer4 or bayer8"},
        {{"--preview", "p.png", "--preview-scale", "17"},
         "--preview-scale '17': a number from 1 to 16"},
        {{"--preview", "p.png", "--preview-scale", "0"},
         "--preview-scale '0': a number from 1 to 16"},
        {{"--preview-scale", "2"}, "--preview-scale needs --preview"},
        {{"--preview", ""}, "the --preview FILE is empty"},
        {{"-f", "file", "--preview", "p.png"}, "--preview does not go with --format file"},
        {{"-f", "file", "--resize", "8x8"},
         "--format file takes the files' bytes as they are: no --background, --frames, "
         "--rotate, --flip, --resize, --threshold or --dither"},
    };
    TempFolder folder;
    // The input exists and is well formed, so a run that wrongly accepted its options would go on
    // to write out.h and be noticed in the listing below.
    folder.Write("a.bmp", BuildBitmap(PatternBitmap(3, 2)));
    for (const auto& [options, reason] : cases) {
        SCOPED_TRACE(reason);
        // The row is const, so its options are copied before the common ending is added: --filter
        // box becomes --filter box -o out.h a.bmp.
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"-o", "out.h", "a.bmp"});
        ExpectUsageError(RunConvert(folder, arguments), reason);
    }
    // The iterator gives entries in no fixed order, which does not matter here as the expected
    // list has a single name. A leftover out.h or p.png would make the list longer, and a lost
    // a.bmp would empty it.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"a.bmp"});
}

}  // namespace
}  // namespace kestrin::testing
