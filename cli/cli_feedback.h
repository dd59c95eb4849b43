#pragma once

#include <cstdio>
#include <string>

#include "run_feedback.h"

namespace kestrin {

// The command line's side of a run: log lines on stdout, error boxes as
// lines on stderr, nothing to show for status, progress or the output path.
class CliFeedback : public RunFeedback {
  public:
    explicit CliFeedback(bool quiet) : quiet_(quiet) {}

    void AppendLog(const std::string& text) override;
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    void ShowError(const std::string& text, const std::string& caption) override;
    void ShowOutputPath(const std::string&) override {}
    void PumpMessages() override {}

    int FinishedInputs() const { return finishedInputs_; }

  private:
    bool quiet_;
    int finishedInputs_ = 0;
};

}  // namespace kestrin
