#pragma once

#include "state/lvgl_options.h"
#include "state/picture.h"
#include "state/run_state.h"

namespace kestrin {

// Whether a picture is laid over the background before it is fitted, as for
// the other outputs: when the format asked for keeps no alpha. The others
// keep the picture's alpha through the fitting.
bool LvglLaysOverBackgroundFirst(const LvglOptions& options);

// The bits of the palette formats' indices (I1 to I8, INDEXED_1BIT to
// INDEXED_8BIT) asked for; 0 for every other format or none asked for.
int LvglPaletteBits(const LvglOptions& options);

// A fitted picture into the run's LVGL image: its format chosen, its values
// computed into the pixel store for each layout the image holds, packed and
// written, and what a display shows handed to the front end.
void ConvertLvglFrame(RunState& run, Picture& fitted);

}  // namespace kestrin
