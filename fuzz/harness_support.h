#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io_error.h"
#include "recording_feedback.h"
#include "temp_folder.h"

namespace kestrin::fuzzing {

// A fuzzer runs millions of inputs in one process; a folder per input would
// cost more than the run itself.
inline const kestrin::testing::TempFolder& Folder() {
    static kestrin::testing::TempFolder folder;
    return folder;
}

// A whole run as the harnesses judge it: what it told, the IoError it ended
// with, if any, and the file it wrote.
struct Outcome {
    kestrin::testing::RecordingFeedback feedback;
    std::optional<int> ioError;
    std::string outputPath;
    std::string output;
};

// Calls run(outcome), a conversion into the outcome's feedback and output
// path; notes the IoError that ends it, if one does, and reads what it wrote.
template <typename Run>
Outcome Recorded(Run run) {
    Outcome outcome;
    try {
        run(outcome);
    } catch (const IoError& error) {
        outcome.ioError = error.Code();
    }
    outcome.output = kestrin::testing::ReadFile(outcome.outputPath);
    return outcome;
}

inline bool Contains(const std::vector<std::string>& lines, std::string_view line) {
    for (const auto& each : lines) {
        if (each == line) {
            return true;
        }
    }
    return false;
}

inline bool ContainsLineStartingWith(const std::vector<std::string>& lines,
                                     std::string_view start) {
    for (const auto& each : lines) {
        if (each.starts_with(start)) {
            return true;
        }
    }
    return false;
}

// The first box of a log (as RecordingFeedback records it) whose caption is
// none of the reader's two; empty when there is none.
inline std::string BoxWithUnknownCaption(const std::vector<std::string>& log) {
    for (const auto& line : log) {
        if (line.starts_with("[box] ") && !line.starts_with("[box] Input File Error: ") &&
            !line.starts_with("[box] Input Format Error: ")) {
            return line;
        }
    }
    return {};
}

}  // namespace kestrin::fuzzing
