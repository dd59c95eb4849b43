#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "state/run_feedback.h"

namespace kestrin {

// The command line's side of a run: log lines on stdout (unless quiet), and
// on stderr one line per input that is rejected or passed over, naming it:
// each of its error boxes, or, for an input that got none, the reason the
// run gives. The window's texts of a box become the command line's own.
// Standard input ('-') is named "standard input" there, and an empty path
// ''. Where stderr is a terminal, a run that lasts a while shows its progress
// there on one line, erased at the end.
class CliFeedback : public RunFeedback {
  public:
    // The progress shows once `progressAfter` has passed since `started`.
    CliFeedback(bool quiet, int inputCount, bool showsProgress,
                std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now(),
                std::chrono::steady_clock::duration progressAfter = kProgressAfter)
        : quiet_(quiet),
          inputCount_(inputCount),
          showsProgress_(showsProgress),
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
    void InputStarted(const std::string& path) override;
    void InputFinished(const InputReport& report) override;
    void OutputClosed() override { outputClosed_ = true; }

    // Takes the progress line off the terminal, before other lines or at the end.
    void EraseProgress();

    int FinishedInputs() const { return finishedInputs_; }
    // Whether the run closed its output file, so that the file is complete.
    bool OutputComplete() const { return outputClosed_; }
    // Every input the run finished, each refusal in the command line's words.
    const std::vector<InputReport>& Reports() const { return reports_; }

  private:
    void ReportInput(const std::string& text);
    void ShowProgress();

    bool quiet_;
    int inputCount_;
    bool showsProgress_;
    int finishedInputs_ = 0;
    bool outputClosed_ = false;

    std::string inputPath_;
    std::string firstBox_;  // the current input's, in the command line's words
    bool boxShown_ = false;

    std::vector<InputReport> reports_;
    int inputNumber_ = 0;
    bool progressShown_ = false;
    const std::chrono::steady_clock::time_point started_;
    const std::chrono::steady_clock::duration progressAfter_;
};

namespace cli {

// The reports of the last run in this process, for a caller that runs the
// program's main itself (the page), which has no other way to them.
void KeepReports(std::vector<InputReport> reports);
const std::vector<InputReport>& LastRunReports();

}  // namespace cli

// The wait before the progress shows, from the text of an environment
// variable that only tests set (a number of milliseconds): a test cannot make
// a run last a second on a machine of any speed. Null or not a number: the
// program's own kProgressAfter.
std::chrono::steady_clock::duration ProgressAfter(const char* milliseconds);

// The text with its control characters written as C escapes: a file name or
// an option's value may hold a newline, and a script that reads stderr takes
// one line for one message.
std::string OneLine(const std::string& text);

// Writes "kestrin-convert: " and OneLine(text) to stderr, after whatever stdout
// still holds, so that the two streams keep their order on one terminal.
void PrintError(const std::string& text);

}  // namespace kestrin
