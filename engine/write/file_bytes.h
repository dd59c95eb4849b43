#pragma once

#include "state/run_state.h"

namespace kestrin {

// --format file: the open input's bytes, unchanged and undecoded, become one
// bitmap of the run (for the decoders that run on the chip); the last of
// them closes the array when `lastInput`. Logs no result line.
void ConvertFileBytes(RunState& run, bool lastInput);

}  // namespace kestrin
