#pragma once

#include <string>
#include <vector>

#include "state/run_feedback.h"

namespace kestrin::testing {

// Records what a run tells its front end as readable lines, so a test can
// compare the whole conversation at once. Progress, status and the output
// path are recorded too; pumps are only counted; the reports are kept apart.
class RecordingFeedback : public RunFeedback {
  public:
    void AppendLog(const std::string& text) override { events.push_back(text); }
    void SetStatus(const std::string& text) override { events.push_back("[status] " + text); }
    void SetProgress(int percent) override {
        events.push_back("[progress] " + std::to_string(percent));
    }
    void ShowError(const std::string& text, const std::string& caption) override {
        events.push_back("[box] " + caption + ": " + text);
    }
    void ShowOutputPath(const std::string& path) override { events.push_back("[output] " + path); }
    void PumpMessages() override { ++pumps; }
    bool NeedsPumping() const override { return pumping; }
    void InputStarted(const std::string& path) override { started.push_back(path); }
    void InputFinished(const InputReport& report) override { reports.push_back(report); }
    void OutputClosed() override { outputClosed = true; }

    // The log lines and boxes only, in order.
    std::vector<std::string> LogAndBoxes() const {
        std::vector<std::string> result;
        for (const auto& event : events) {
            if (event.rfind("[status] ", 0) != 0 && event.rfind("[progress] ", 0) != 0 &&
                event.rfind("[output] ", 0) != 0) {
                result.push_back(event);
            }
        }
        return result;
    }

    std::vector<std::string> events;
    long pumps = 0;
    std::vector<std::string> started;
    std::vector<InputReport> reports;
    bool outputClosed = false;
    // False: a front end like the command line's, which the run never pumps.
    bool pumping = true;
};

}  // namespace kestrin::testing
