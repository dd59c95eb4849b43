// Every dither in every format it serves, on one 37 x 23 picture (a grey
// ramp, rows of channel extremes that push the carried errors against 0 and
// 255, and a colour pattern): whole binary files compared with the expected
// ones, which tests/tools/fitting_model.py computed from the rules alone.

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "convert_process.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

TEST(KestrinConvertDither, EachDitherInEachFormatGivesItsExpectedFile) {
    const std::string data = std::string(KESTRIN_TEST_DATA) + "/dither/";
    TempFolder folder;
    for (const char* method : {"none", "floyd-steinberg", "atkinson", "bayer4", "bayer8"}) {
        for (const char* format : {"mono1", "grey2", "grey4", "rgb565", "rgb565le", "rgb332"}) {
            const std::string name = std::string(method) + "_" + format;
            SCOPED_TRACE(name);
            const Outcome outcome =
                RunConvert(folder, {"-q", "-b", "-f", format, "--dither", method, "-o",
                                    name + ".dat", data + "picture37x23.bmp"});
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(ReadFile(folder / (name + ".dat")), ReadFile(data + name + ".dat.expected"));
        }
    }
}

// The index formats on the same picture, its colours chosen down to 2, 4, 16
// and 256 and dithered against the palette: the expected files are
// tests/tools/palette_model.py's, computed from the palette's rules alone, and
// every build (Windows under Wine, the sanitizers) must meet them to the byte.
TEST(KestrinConvertDither, EachDitherInEachIndexFormatGivesTheSameFileEverywhere) {
    const std::string data = std::string(KESTRIN_TEST_DATA) + "/dither/";
    TempFolder folder;
    for (const char* method : {"none", "floyd-steinberg", "atkinson", "bayer4", "bayer8"}) {
        for (const char* format : {"index1", "index2", "index4", "index8"}) {
            const std::string name = std::string(method) + "_" + format;
            SCOPED_TRACE(name);
            const Outcome outcome =
                RunConvert(folder, {"-q", "-b", "-f", format, "--palette", "rgb888", "--dither",
                                    method, "-o", name + ".dat", data + "picture37x23.bmp"});
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(ReadFile(folder / (name + ".dat")), ReadFile(data + name + ".dat.expected"));
        }
    }
}

// Palettes that are given, not chosen: every panel's inks, and the user's
// colours in each index format (given_colours.txt), each dithered in plain
// rows; palette_model.py computed the expected files from the rules alone.
TEST(KestrinConvertDither, EachDitherAgainstAGivenPaletteGivesItsExpectedFile) {
    const std::string data = std::string(KESTRIN_TEST_DATA) + "/dither/";
    TempFolder folder;
    std::vector<std::vector<std::string>> runs;
    for (const char* panel : {"bw", "bwr", "bwy", "bwry", "acep7", "spectra6"}) {
        runs.push_back({std::string("panel_") + panel, "--panel", panel});
    }
    for (const auto& fields : CaseTable(data + "given_colours.txt")) {
        ASSERT_EQ(fields.size(), 2u);
        runs.push_back({fields[0] + "_given", "-f", fields[0], "--palette", "rgb888",
                        "--palette-colors", fields[1]});
    }
    ASSERT_EQ(runs.size(), 10u);
    for (const char* method : {"none", "floyd-steinberg", "atkinson", "bayer4", "bayer8"}) {
        for (const auto& run : runs) {
            const std::string name = std::string(method) + "_" + run[0];
            SCOPED_TRACE(name);
            std::vector<std::string> arguments = {"-q",   "-b", "--dither",
                                                  method, "-o", name + ".dat"};
            arguments.insert(arguments.end(), run.begin() + 1, run.end());
            arguments.push_back(data + "picture37x23.bmp");
            const Outcome outcome = RunConvert(folder, arguments);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(ReadFile(folder / (name + ".dat")), ReadFile(data + name + ".dat.expected"));
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
