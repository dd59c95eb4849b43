#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "fixed_clock.h"
#include "platform/date_time_text.h"
#include "platform/io_error.h"
#include "recording_feedback.h"
#include "run/conversion_run.h"
#include "run_log.h"
#include "temp_folder.h"

namespace kestrin::testing {

// A run in a folder of its own, with the clock fixed.
class RunFixture : public ::testing::Test {
  protected:
    void SetUp() override { SetClockForTesting(FixedMoment); }
    void TearDown() override { SetClockForTesting({}); }

    std::string WriteBitmap(const std::string& name, const BitmapLayout& layout) {
        return folder.Write(name, BuildBitmap(layout));
    }

    // Runs with the inputs given the way the window gives them: one input
    // as the edit field's text, more as the selection.
    void Run(const std::vector<std::string>& inputs, bool header = true, bool color = true) {
        const std::string edit1 = inputs.size() == 1 ? inputs.front() : "(multiple)";
        RunWith(static_cast<std::int32_t>(inputs.size()), inputs, edit1, header, color);
    }

    void RunWith(std::int32_t count, const std::vector<std::string>& selected,
                 const std::string& edit1, bool header, bool color) {
        ioError.reset();
        try {
            RunConversion(count, selected, edit1, header ? "Header" : "Binary",
                          color ? "Color" : "Mono", feedback, outputPath);
        } catch (const IoError& error) {
            ioError = error.Code();
            ioMessage = error.Message();
        }
    }

    // The log of an input that converts, from its separator to its result line.
    static std::vector<std::string> ConvertedInputLog(const std::string& input,
                                                      const std::string& outputLine, int width,
                                                      int height) {
        return Joined({Frame(input, outputLine), Converted(width, height)});
    }

    TempFolder folder;
    RecordingFeedback feedback;
    std::string outputPath;
    std::optional<int> ioError;
    std::string ioMessage;
};

}  // namespace kestrin::testing
