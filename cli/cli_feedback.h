#pragma once

#include <cstdio>
#include <string>

#include "state/run_feedback.h"

namespace kestrin {

// The command line's side of a run: log lines on stdout (unless quiet), and
// on stderr one line per input that is rejected or passed over, naming it:
// each of its error boxes, or, for an input that got none, its last log line
// before its result. Nothing to show for status, progress or the output path.
class CliFeedback : public RunFeedback {
  public:
    explicit CliFeedback(bool quiet) : quiet_(quiet) {}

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

    int FinishedInputs() const { return finishedInputs_; }
    // Whether the run closed its output file, so that the file is complete.
    bool OutputClosed() const { return outputClosed_; }

  private:
    void EndInput();
    void ReportInput(const std::string& text);

    bool quiet_;
    int finishedInputs_ = 0;
    bool outputClosed_ = false;

    bool separatorSeen_ = false;  // the next line names an input
    bool inInput_ = false;        // an input without a result line yet
    bool boxShown_ = false;
    std::string inputPath_;
    std::string lastLine_;
};

// Writes "kestrin-convert: " and the text to stderr, after whatever stdout
// still holds, so that the two streams keep their order on one terminal.
void PrintError(const std::string& text);

}  // namespace kestrin
