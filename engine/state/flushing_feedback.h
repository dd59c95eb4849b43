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
//
// It also keeps what names a refusal of the current input: its first box,
// or its last log line.
class FlushingFeedback final : public RunFeedback {
  public:
    FlushingFeedback(RunFeedback& frontEnd, OutputFile& output)
        : frontEnd_(frontEnd), output_(output), pumping_(frontEnd.NeedsPumping()) {}

    void AppendLog(const std::string& text) override {
        output_.WriteWholeBlocks();
        frontEnd_.AppendLog(text);
        lastLine_ = text;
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
        if (!boxShown_) {
            firstBox_ = text;
            boxShown_ = true;
        }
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
    void InputStarted(const std::string& path) override {
        output_.WriteWholeBlocks();
        frontEnd_.InputStarted(path);
        lastLine_.clear();
        firstBox_.clear();
        boxShown_ = false;
    }
    void InputFinished(const InputReport& report) override {
        output_.WriteWholeBlocks();
        frontEnd_.InputFinished(report);
    }
    void OutputClosed() override {
        output_.WriteWholeBlocks();
        frontEnd_.OutputClosed();
    }

    // Since InputStarted: the text of the first box, else the last log line.
    const std::string& RefusalText() const { return boxShown_ ? firstBox_ : lastLine_; }

  private:
    RunFeedback& frontEnd_;
    OutputFile& output_;
    const bool pumping_;
    std::string lastLine_;
    std::string firstBox_;
    bool boxShown_ = false;
};

}  // namespace kestrin
