#include "cli_feedback.h"

#include <cstring>
#include <string_view>

#include "run/conversion_run.h"

namespace kestrin {

namespace {

// The window's box texts that reach the command line, in its own words.
struct OwnWords {
    const char* box;
    const char* reason;
};
constexpr OwnWords kOwnWords[] = {
    {"Error - File is no bitmap !", "not a picture (BMP, PNG, JPEG or GIF)"},
    {"Error - Bitmap larger than the first one !",
     "bitmap larger than the first one, whose size the array's rows have (--style c or each "
     "takes any size)"},
    {"Error - File too large !", "file too large: over 16777216 bytes"},
};

std::string InOwnWords(const std::string& box) {
    for (const OwnWords& words : kOwnWords) {
        if (box == words.box) {
            return words.reason;
        }
    }
    return box;
}

// The name an input goes by on stderr.
std::string ShownName(const std::string& path) {
    if (path.empty()) {
        return "''";
    }
    return path == "-" ? "standard input" : path;
}

// The number after `label` at the start of `text`, else -1.
std::int64_t NumberAfter(const std::string& text, std::string_view label) {
    if (!text.starts_with(label)) {
        return -1;
    }
    std::int64_t value = 0;
    for (std::size_t i = label.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

}  // namespace

std::chrono::steady_clock::duration ProgressAfter(const char* milliseconds) {
    if (milliseconds == nullptr || *milliseconds == '\0' || std::strlen(milliseconds) > 9) {
        return CliFeedback::kProgressAfter;
    }
    std::int64_t value = 0;
    for (const char* digit = milliseconds; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return CliFeedback::kProgressAfter;
        }
        value = value * 10 + (*digit - '0');
    }
    return std::chrono::milliseconds(value);
}

void PrintError(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrin-convert: %s\n", text.c_str());
}

void CliFeedback::AppendLog(const std::string& text) {
    if (!quiet_) {
        EraseProgress();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
    const std::string_view inputLabel = kInputFileLabel;
    InputSummary* summary = summaries_.empty() ? nullptr : &summaries_.back();
    if (text == kSeparatorLine) {
        EndInput();
        separatorSeen_ = true;
    } else if (separatorSeen_ && text.starts_with(inputLabel)) {
        separatorSeen_ = false;
        StartInput(text.substr(inputLabel.size()));
    } else if (text == kConversionFinishedLine) {
        ++finishedInputs_;
        inInput_ = false;
        if (summary != nullptr) {
            summary->converted = true;
        }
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
        if (summary == nullptr) {
            return;
        }
        if (std::int64_t x = NumberAfter(text, "resolution x="); x >= 0) {
            summary->width = summary->convertedWidth = x;
        } else if (std::int64_t y = NumberAfter(text, "resolution y="); y >= 0) {
            summary->height = summary->convertedHeight = y;
        } else if (std::int64_t bits = NumberAfter(text, "number of colors ="); bits >= 0) {
            summary->kind = "BMP, " + std::to_string(bits) + " bit/pixel";
        } else if (text.starts_with("picture format: ")) {
            summary->kind = text.substr(std::strlen("picture format: "));
        } else if (std::int64_t size = NumberAfter(text, "file size="); size >= 0) {
            summary->kind = "file";
            summary->width = summary->convertedWidth = size;
            summary->height = summary->convertedHeight = 1;
        } else if (std::int64_t fittedX = NumberAfter(text, "fitted to x="); fittedX >= 0) {
            summary->convertedWidth = fittedX;
            const std::size_t y = text.find(" y=");
            summary->convertedHeight =
                y == std::string::npos ? 0 : NumberAfter(text.substr(y), " y=");
        } else if (text.starts_with("LVGL colour format: ")) {
            // "LVGL colour format: NAME, N bytes of data": an LVGL image's
            // size depends on its format, which the engine chose for it.
            const std::string rest = text.substr(std::strlen("LVGL colour format: "));
            summary->format = rest.substr(0, rest.find(','));
            summary->dataBytes += NumberAfter(rest.substr(rest.find(',')), ", ");
            ++summary->frames;
        } else if (text == "writing output file..." && summary->format.empty()) {
            ++summary->frames;
            if (dataBytes_) {
                summary->dataBytes +=
                    summary->kind == "file"
                        ? summary->convertedWidth
                        : dataBytes_(summary->convertedWidth, summary->convertedHeight);
            }
        }
    }
}

void CliFeedback::StartInput(const std::string& path) {
    inInput_ = true;
    boxShown_ = false;
    inputPath_ = path;
    lastLine_.clear();
    ++inputNumber_;
    summaries_.push_back({});
    summaries_.back().path = path;
    ShowProgress();
}

void CliFeedback::ShowProgress() {
    if (!showsProgress_ || std::chrono::steady_clock::now() - started_ < progressAfter_) {
        return;
    }
    std::fflush(stdout);
    // Back to the line's start, the new text, and the rest of the old one cleared.
    std::fprintf(stderr, "\r[%d/%d] %s\033[K", inputNumber_, inputCount_, inputPath_.c_str());
    std::fflush(stderr);
    progressShown_ = true;
}

void CliFeedback::EraseProgress() {
    if (progressShown_) {
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        progressShown_ = false;
    }
}

void CliFeedback::ShowError(const std::string& text, const std::string&) {
    boxShown_ = true;
    ReportInput(InOwnWords(text));
}

void CliFeedback::EndInput() {
    if (inInput_ && !boxShown_) {
        ReportInput(lastLine_);
    }
    inInput_ = false;
}

void CliFeedback::ReportInput(const std::string& text) {
    EraseProgress();
    PrintError(ShownName(inputPath_) + ": " + text);
    ShowProgress();
}

}  // namespace kestrin
