// Beside its log, a run tells its front end what became of each input, so
// that no front end has to read the log for it.

#include <string>
#include <vector>

#include "run_fixture.h"

namespace kestrin::testing {
namespace {

// A report on one line, so that a case compares them all at once.
std::string Shown(const InputReport& report) {
    return report.Path + " | " + report.Kind + " | " + std::to_string(report.Width) + "x" +
           std::to_string(report.Height) + " | " + std::to_string(report.Frames) + " | " +
           std::to_string(report.ConvertedWidth) + "x" + std::to_string(report.ConvertedHeight) +
           " | " + report.Format + " | " + std::to_string(report.DataBytes) + " | " +
           (report.Converted ? "converted" : "refused: " + report.Reason);
}

std::vector<std::string> Shown(const std::vector<InputReport>& reports) {
    std::vector<std::string> lines;
    for (const InputReport& report : reports) {
        lines.push_back(Shown(report));
    }
    return lines;
}

struct Case {
    const char* name;
    bool header;
    bool color;
    // The inputs, each written as the bytes it names; an empty name stays
    // an empty path.
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs;
    // Each report, with "@" for the folder.
    std::vector<std::string> reports;
    bool outputClosed;
};

std::vector<std::uint8_t> CutTo(std::vector<std::uint8_t> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

TEST_F(RunFixture, EachInputIsReportedAsTheRunEndedIt) {
    const std::vector<Case> cases = {
        {"colour binary",
         false,
         true,
         {{"a.bmp", BuildBitmap(PatternBitmap(3, 2))}},
         {"@/a.bmp | BMP, 24 bit/pixel | 3x2 | 1 | 3x2 | rgb888 | 18 | converted"},
         true},
        {"grey header of two, the second larger than the first",
         true,
         false,
         {{"a.bmp", BuildBitmap(PatternBitmap(2, 2))}, {"b.bmp", BuildBitmap(PatternBitmap(3, 3))}},
         {"@/a.bmp | BMP, 24 bit/pixel | 2x2 | 1 | 2x2 | grey8 | 4 | converted",
          "@/b.bmp | BMP, 24 bit/pixel | 3x3 | 0 | 3x3 | grey8 | 0 | refused: Error - Bitmap "
          "larger than the first one !"},
         true},
        // Without a box, the last line before the result names the refusal.
        {"cut short",
         false,
         true,
         {{"cut.bmp", CutTo(BuildBitmap(PatternBitmap(4, 2)), 54 + 12)}},
         {"@/cut.bmp | BMP, 24 bit/pixel | 4x2 | 0 | 4x2 | rgb888 | 0 | refused: ERROR : "
          "Unexpected end of file ! x=1 y=2"},
         true},
        {"no bitmap, then no path",
         false,
         true,
         {{"x.bmp", {'x', 'y', 'z'}}, {"", {}}},
         {"@/x.bmp |  | 0x0 | 0 | 0x0 | rgb888 | 0 | refused: Error - File is no bitmap !",
          " |  | 0x0 | 0 | 0x0 | rgb888 | 0 | refused: No File given"},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback = {};
        std::vector<std::string> inputs;
        for (const auto& [name, bytes] : c.inputs) {
            inputs.push_back(name.empty() ? std::string() : folder.Write(name, bytes));
        }
        Run(inputs, c.header, c.color);
        ASSERT_FALSE(ioError) << ioMessage;
        std::vector<std::string> expected;
        for (std::string line : c.reports) {
            if (line.starts_with("@/")) {
                line = folder / line.substr(2);
            }
            expected.push_back(line);
        }
        EXPECT_EQ(Shown(feedback.reports), expected);
        EXPECT_EQ(feedback.started, inputs);
        EXPECT_EQ(feedback.outputClosed, c.outputClosed);
    }
}

}  // namespace
}  // namespace kestrin::testing
