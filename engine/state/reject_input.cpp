/*
 * Turns an input down through the run's feedback and returns normally, leaving `FileError` as the
 * caller's sign.
 */
#include "state/reject_input.h"

namespace kestrin {

void RejectInput(RunState& run, const char* boxText, const char* caption, const char* logLine) {
    run.feedback.ShowError(boxText, caption);
    if (logLine != nullptr) {
        run.feedback.AppendLog(logLine);
    }
    run.FileError = true;
}

}  // namespace kestrin
