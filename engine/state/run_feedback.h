#pragma once

#include <string>

#include "state/input_report.h"

namespace kestrin {

// The engine's only way back to whoever started a run. The window and the
// command line each implement it; the engine never knows which one it talks to.
class RunFeedback {
  public:
    virtual ~RunFeedback() = default;

    // Appends one line to the run log.
    virtual void AppendLog(const std::string& text) = 0;
    // Replaces the status text.
    virtual void SetStatus(const std::string& text) = 0;
    // Sets the progress, 0 (empty) to 100 (full).
    virtual void SetProgress(int percent) = 0;
    // Shows a modal error box and returns when the operator has closed it.
    virtual void ShowError(const std::string& text, const std::string& caption) = 0;
    // Shows the output file's path.
    virtual void ShowOutputPath(const std::string& path) = 0;
    // Lets the front end handle what is pending (painting, input). Called
    // once per pixel read, so an implementation must keep it cheap.
    virtual void PumpMessages() = 0;
    // False for a front end that has nothing to handle while a run goes on
    // (no window): the run then never pumps, and takes its pixels a row at a
    // time instead of one by one.
    virtual bool NeedsPumping() const { return true; }

    // What happened to each input, beside the log: the run calls InputStarted
    // once the input's path is logged, InputFinished once its result is (for
    // an input that got none, once the next input's separator or the close is
    // logged), and OutputClosed once the output file is complete. A front end
    // that only shows the log needs none of them.
    virtual void InputStarted(const std::string& /*path*/) {}
    virtual void InputFinished(const InputReport& /*report*/) {}
    virtual void OutputClosed() {}
};

}  // namespace kestrin
