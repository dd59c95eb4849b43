#pragma once

#include "state/run_state.h"

namespace kestrin {

// Rejects the current input: the box first, its log line once the box is
// closed (none when logLine is null), FileError last. Every stage refuses
// this way.
void RejectInput(RunState& run, const char* boxText, const char* caption, const char* logLine);

}  // namespace kestrin
