#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "state/run_feedback.h"
#include "state/run_options.h"
#include "state/run_texts.h"

namespace kestrin {

// One conversion run over the selected inputs, all into one output file.
//
// SelectedCount is the number of inputs N. With N = 1 the one input is
// Edit1Text; with N >= 2 the inputs are the first N entries of SelectedFiles
// (a missing entry counts as an empty path). OutputTypeCaption "Header" means
// a C header, anything else binary; OutputColorCaption "Color" means colour,
// anything else grey. OutputPath is the run state that outlives a run: the
// caller keeps it from one run to the next, the run sets it on its first input.
//
// `options` carries what only some front ends set (see RunOptions).
//
// A failing file operation ends the run with an IoError, which passes out to
// the caller after the run's files have been closed.
void RunConversion(std::int32_t SelectedCount, std::span<const std::string> SelectedFiles,
                   const std::string& Edit1Text, const std::string& OutputTypeCaption,
                   const std::string& OutputColorCaption, RunFeedback& feedback,
                   std::string& OutputPath, const RunOptions& options = {});

}  // namespace kestrin
