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
#include "temp_folder.h"

namespace kestrin::testing {

inline const std::string kSeparatorLine(54, '-');
inline const std::string kEmptyBox = "[box] Input File Error: Error - File is empty !";

// A 1 x 1 bitmap whose one pixel is red 0x12, green 0x34, blue 0x56.
inline BitmapLayout OnePixel() {
    BitmapLayout layout;
    layout.widthField = 1;
    layout.heightField = 1;
    layout.pixels = {{0x12, 0x34, 0x56}};
    return layout;
}

inline std::string Bytes(std::initializer_list<unsigned> values) {
    std::string bytes;
    for (unsigned value : values) {
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Lines with the CR LF of every header line.
inline std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The frame lines of an input: the first names the output, later ones append.
inline std::vector<std::string> Frame(const std::string& input, const std::string& outputLine) {
    return {kSeparatorLine, "Input file:" + input, outputLine};
}

// The lines of an input that converts, after its frame.
inline std::vector<std::string> Converted(int width, int height) {
    return {"resolution x=" + std::to_string(width),
            "resolution y=" + std::to_string(height),
            "total pixel size=" + std::to_string(static_cast<long long>(width) * height),
            "number of colors =24",
            "reading BMP file...",
            "writing output file...",
            "OK - Conversion finished"};
}

inline const std::string kAppended = "(previous Output file will be appended)";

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
