#pragma once

#include <string>

#include "platform/output_file.h"
#include "state/run_feedback.h"

namespace kestrin {

// Stands between a run and its front end. Before every call that the operator
// can see (everything but the pump) the output's whole blocks go to the disk,
// so that each log line, status, box and progress step finds the file as
// 128-byte writes would have left it, and a disk that fills up ends the run
// before the same line. No stage of the run has to remember it.
class FlushingFeedback final : public RunFeedback {
  public:
    FlushingFeedback(RunFeedback& frontEnd, OutputFile& output)
        : frontEnd_(frontEnd), output_(output), pumping_(frontEnd.NeedsPumping()) {}

    void AppendLog(const std::string& text) override {
        output_.WriteWholeBlocks();
        frontEnd_.AppendLog(text);
    }
    void SetStatus(const std::string& text) override {
        output_.WriteWholeBlocks();
        frontEnd_.SetStatus(text);
    }
    void SetProgress(int percent) override {
        output_.WriteWholeBlocks();
        frontEnd_.SetProgress(percent);
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        output_.WriteWholeBlocks();
        frontEnd_.ShowError(text, caption);
    }
    void ShowOutputPath(const std::string& path) override {
        output_.WriteWholeBlocks();
        frontEnd_.ShowOutputPath(path);
    }
    // The pump shows nothing of the run, and it comes once per pixel.
    // A front end without pumps never gets one.
    void PumpMessages() override {
        if (pumping_) {
            frontEnd_.PumpMessages();
        }
    }
    bool NeedsPumping() const override { return pumping_; }

  private:
    RunFeedback& frontEnd_;
    OutputFile& output_;
    const bool pumping_;
};

}  // namespace kestrin
