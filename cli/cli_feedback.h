#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "state/run_feedback.h"

namespace kestrin {

// What a run did with one input, gathered from its log for --dry-run.
struct InputSummary {
    std::string path;
    std::string kind;  // "PNG, 8-bit RGBA", "BMP, 24 bit/pixel", "file"
    std::int64_t width = 0;
    std::int64_t height = 0;
    int frames = 0;  // bitmaps written from it
    std::int64_t convertedWidth = 0;
    std::int64_t convertedHeight = 0;
    std::int64_t dataBytes = 0;
    // An LVGL image's colour format as LVGL names it; else the run's format.
    std::string format;
    bool converted = false;
};

// The command line's side of a run: log lines on stdout (unless quiet), and
// on stderr one line per input that is rejected or passed over, naming it:
// each of its error boxes, or, for an input that got none, its last log line
// before its result. The window's texts of a box become the command line's
// own. Standard input ('-') is named "standard input" there, and an empty
// path ''. Where stderr is a terminal, a run that lasts a while shows its
// progress there on one line, erased at the end.
class CliFeedback : public RunFeedback {
  public:
    // `dataBytes` gives the bytes of a bitmap of the run's format and layout;
    // the progress shows once `progressAfter` has passed since `started`.
    CliFeedback(bool quiet, int inputCount, bool showsProgress,
                std::function<std::int64_t(std::int64_t width, std::int64_t height)> dataBytes = {},
                std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(),
                std::chrono::steady_clock::duration progressAfter = kProgressAfter)
        : quiet_(quiet),
          inputCount_(inputCount),
          showsProgress_(showsProgress),
          dataBytes_(std::move(dataBytes)),
          started_(started),
          progressAfter_(progressAfter) {}

    static constexpr std::chrono::steady_clock::duration kProgressAfter = std::chrono::seconds(1);

    void AppendLog(const std::string& text) override;
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    void ShowError(const std::string& text, const std::string& caption) override;
    void ShowOutputPath(const std::string&) override {}
    void PumpMessages() override {}
    bool NeedsPumping() const override { return false; }

    // The run has returned: the last input, if it had no result line, is
    // reported now. Not called for a run that ended with an IoError, whose
    // own line says what went wrong.
    void EndRun() { EndInput(); }

    // Takes the progress line off the terminal, before other lines or at the end.
    void EraseProgress();

    int FinishedInputs() const { return finishedInputs_; }
    // Whether the run closed its output file, so that the file is complete.
    bool OutputClosed() const { return outputClosed_; }
    const std::vector<InputSummary>& Summaries() const { return summaries_; }

  private:
    void EndInput();
    void ReportInput(const std::string& text);
    void StartInput(const std::string& path);
    void ShowProgress();

    bool quiet_;
    int inputCount_;
    bool showsProgress_;
    std::function<std::int64_t(std::int64_t, std::int64_t)> dataBytes_;
    int finishedInputs_ = 0;
    bool outputClosed_ = false;

    bool separatorSeen_ = false;  // the next line names an input
    bool inInput_ = false;        // an input without a result line yet
    bool boxShown_ = false;
    std::string inputPath_;
    std::string lastLine_;

    std::vector<InputSummary> summaries_;
    int inputNumber_ = 0;
    bool progressShown_ = false;
    const std::chrono::steady_clock::time_point started_;
    const std::chrono::steady_clock::duration progressAfter_;
};

// The wait before the progress shows, from the text of an environment
// variable that only tests set (a number of milliseconds): a test cannot make
// a run last a second on a machine of any speed. Null or not a number: the
// program's own kProgressAfter.
std::chrono::steady_clock::duration ProgressAfter(const char* milliseconds);

// Writes "kestrin-convert: " and the text to stderr, after whatever stdout
// still holds, so that the two streams keep their order on one terminal.
void PrintError(const std::string& text);

}  // namespace kestrin
