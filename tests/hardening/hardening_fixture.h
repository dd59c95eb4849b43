#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "fixed_clock.h"
#include "open_handles.h"
#include "platform/date_time_text.h"
#include "platform/input_file.h"
#include "platform/io_error.h"
#include "recording_feedback.h"
#include "run/conversion_run.h"
#include "run_log.h"
#include "temp_folder.h"

namespace kestrin::testing {

inline const std::string kEmptyBox = "[box] Input File Error: Error - File is empty !";

// A 1 x 1 bitmap whose one pixel is red 0x12, green 0x34, blue 0x56.
inline BitmapLayout OnePixel() {
    BitmapLayout layout;
    layout.widthField = 1;
    layout.heightField = 1;
    layout.pixels = {{0x12, 0x34, 0x56}};
    return layout;
}

// Lines with the CR LF of every header line.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

// Every fault test ends the same way: no descriptor left open, the clock and
// the read back to normal.
class HardeningTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetClockForTesting(FixedMoment);
        descriptorsBefore_ = OpenDescriptorCount();
    }
    void TearDown() override {
        InputFile::SetReadForTesting(nullptr);
        SetClockForTesting({});
        EXPECT_EQ(OpenDescriptorCount(), descriptorsBefore_) << "a run left a file open";
    }

    struct Result {
        std::vector<std::string> log;  // log lines and boxes
        std::optional<int> ioError;
        std::string ioMessage;
        long pumps = 0;
    };

    Result Run(const std::vector<std::string>& inputs, bool header, bool color,
               RecordingFeedback& feedback) {
        Result result;
        const std::string edit1 = inputs.size() == 1 ? inputs.front() : std::string{};
        try {
            RunConversion(static_cast<std::int32_t>(inputs.size()), inputs, edit1,
                          header ? "Header" : "Binary", color ? "Color" : "Mono", feedback,
                          outputPath);
        } catch (const IoError& error) {
            result.ioError = error.Code();
            result.ioMessage = error.Message();
        }
        result.log = feedback.LogAndBoxes();
        result.pumps = feedback.pumps;
        return result;
    }

    Result Run(const std::vector<std::string>& inputs, bool header, bool color) {
        RecordingFeedback feedback;
        return Run(inputs, header, color, feedback);
    }

    // Neither output of `input` can be made: the binary run logs that it
    // could not open its file and goes on, the header run ends in error 103.
    void ExpectBothOutputsRefused(const std::string& input) {
        std::filesystem::path output(input);
        Result binary = Run({input}, false, true);
        EXPECT_FALSE(binary.ioError);
        EXPECT_EQ(binary.log,
                  Joined({Frame(input, "Output file:" + output.replace_extension(".dat").string()),
                          {"Error opening file...!"}}));

        Result header = Run({input}, true, true);
        EXPECT_EQ(header.ioError, 103);
        EXPECT_EQ(header.log,
                  Frame(input, "Output file:" + output.replace_extension(".h").string()));
    }

    // The next binary run of the OnePixel() bitmap `input` writes its file.
    void ExpectTheNextRunWritesIt(const std::string& input) {
        Result next = Run({input}, false, true);
        EXPECT_EQ(next.log.back(), "Files closed");
        EXPECT_EQ(ReadFile(std::filesystem::path(input).replace_extension(".dat").string()),
                  Bytes({0x12, 0x34, 0x56}));
    }

    // The folder's entries, sorted, a symbolic link shown with its target, so
    // a test can say that nothing else was written or removed.
    static std::vector<std::string> Entries(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (entry.is_symlink()) {
                name += " -> " + std::filesystem::read_symlink(entry.path()).string();
            } else if (entry.is_directory()) {
                name += "/";
            }
            names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static long OpenDescriptorCount() { return OpenHandleCount(); }

    TempFolder folder;
    std::string outputPath;

  private:
    long descriptorsBefore_ = 0;
};

}  // namespace kestrin::testing
