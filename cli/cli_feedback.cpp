/*
 * Turns the run's callbacks into terminal output and a list of reports. InputStarted opens an
 * input, ShowError may follow any number of times, and InputFinished closes it by reading what
 * ShowError left behind. Log lines and messages first take the progress line off the terminal;
 * messages then draw it again.
 */
#include "cli_feedback.h"

#include <cstring>

#include "state/run_texts.h"

namespace kestrin {

namespace {

// The window's box texts that reach the command line, in its own words.
struct OwnWords {
    const char* box;
    const char* reason;
};
constexpr OwnWords kOwnWords[] = {
    {kNotABitmapBox, "not a picture (BMP, PNG, JPEG or GIF)"},
    {kLargerThanFirstBox,
     "bitmap larger than the first one, whose size the array's rows have (--style c or each "
     "takes any size)"},
    {kFileTooLargeBox, "file too large: over 16777216 bytes"},
};

// Compares the whole text, so a box that differs in any character from those in the table passes
// through unchanged.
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

}  // namespace

std::chrono::steady_clock::duration ProgressAfter(const char* milliseconds) {
    // At most nine digits are taken, so the largest wait is 999999999 ms and neither the sum below
    // nor the conversion to the clock's finer unit can overflow.
    if (milliseconds == nullptr || *milliseconds == '\0' || std::strlen(milliseconds) > 9) {
        return CliFeedback::kProgressAfter;
    }
    std::int64_t value = 0;
    for (const char* digit = milliseconds; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return CliFeedback::kProgressAfter;
        }
        // "250" builds up as 2, 25, 250; "0" gives no wait at all.
        value = value * 10 + (*digit - '0');
    }
    return std::chrono::milliseconds(value);
}

namespace cli {

namespace {

std::vector<InputReport>& Kept() {
    static std::vector<InputReport> reports;
    return reports;
}

}  // namespace

// Replaces the earlier run's reports, also for a caller still holding the reference from
// LastRunReports.
void KeepReports(std::vector<InputReport> reports) {
    Kept() = std::move(reports);
}

const std::vector<InputReport>& LastRunReports() {
    return Kept();
}

}  // namespace cli

std::string OneLine(const std::string& text) {
    std::string line;
    line.reserve(text.size());
    for (const char c : text) {
        // Unsigned, so that bytes from 0x80 up, as in UTF-8 names, count as printable and pass
        // unchanged, and the shift below gives a valid index: 0x1b becomes \x1b.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            line += c;
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\t') {
            line += "\\t";
        } else {
            constexpr char kHex[] = "0123456789abcdef";
            line += "\\x";
            line += kHex[byte >> 4];
            line += kHex[byte & 0xf];
        }
    }
    return line;
}

void PrintError(const std::string& text) {
    std::fflush(stdout);
    std::fprintf(stderr, "kestrin-convert: %s\n", OneLine(text).c_str());
}

void CliFeedback::AppendLog(const std::string& text) {
    if (!quiet_) {
        EraseProgress();
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    }
}

void CliFeedback::InputStarted(const std::string& path) {
    // The box state belongs to one input; left over, it would make InputFinished give this input
    // the previous one's reason.
    boxShown_ = false;
    firstBox_.clear();
    inputPath_ = path;
    ++inputNumber_;
    ShowProgress();
}

void CliFeedback::InputFinished(const InputReport& report) {
    reports_.push_back(report);
    if (report.Converted) {
        ++finishedInputs_;
    } else if (boxShown_) {
        // The boxes are already on stderr, so nothing is printed here; the report keeps the first
        // box's words, even if more followed.
        reports_.back().Reason = firstBox_;
    } else {
        ReportInput(report.Reason);
    }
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
    const std::string reason = InOwnWords(text);
    if (!boxShown_) {
        firstBox_ = reason;
        boxShown_ = true;
    }
    ReportInput(reason);
}

void CliFeedback::ReportInput(const std::string& text) {
    // Without this the message would start in the middle of the progress line.
    EraseProgress();
    PrintError(ShownName(inputPath_) + ": " + text);
    ShowProgress();
}

}  // namespace kestrin
