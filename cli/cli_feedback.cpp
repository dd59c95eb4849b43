#include "cli_feedback.h"

#include <string_view>

#include "run/conversion_run.h"

namespace kestrin {

void PrintError(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrin-convert: %s\n", text.c_str());
}

void CliFeedback::AppendLog(const std::string& text) {
    if (!quiet_) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    const std::string_view inputLabel = kInputFileLabel;
    if (text == kSeparatorLine) {
        EndInput();
        separatorSeen_ = true;
    } else if (separatorSeen_ && text.starts_with(inputLabel)) {
        separatorSeen_ = false;
        inInput_ = true;
        boxShown_ = false;
        inputPath_ = text.substr(inputLabel.size());
        lastLine_.clear();
    } else if (text == kConversionFinishedLine) {
        ++finishedInputs_;
        inInput_ = false;
    } else if (text == kConversionErrorsLine) {
        if (inInput_ && !boxShown_) {
            ReportInput(lastLine_);
        }
        inInput_ = false;
    } else if (text == kFilesClosedLine) {
        EndInput();
        outputClosed_ = true;
    } else {
        lastLine_ = text;
    }
}

void CliFeedback::ShowError(const std::string& text, const std::string&) {
    boxShown_ = true;
    ReportInput(text);
}

void CliFeedback::EndInput() {
    if (inInput_ && !boxShown_) {
        ReportInput(lastLine_);
    }
    inInput_ = false;
}

void CliFeedback::ReportInput(const std::string& text) {
    PrintError(inputPath_ + ": " + text);
}

}  // namespace kestrin
