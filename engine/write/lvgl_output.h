#pragma once

#include <span>
#include <string>

#include "state/run_state.h"
#include "write/lvgl_c_file.h"

namespace kestrin {

// The name of the current picture's descriptor: the array name for a run of
// one picture that names it, else the picture's stem as the each style makes
// it (frames numbered _1, _2, ...), after the array name and _ when one was
// given; a name met before gets _2, then _3.
std::string LvglDescriptorName(RunState& run);

// The picture's layouts compressed as asked (LVGL 9), then written as the
// C file's next descriptor or as the .bin file.
void WriteLvglPicture(RunState& run, LvglPicture& picture);

// After an animation's frames in a C file: the array of their descriptors
// that lv_animimg_set_src takes, STEM_frames.
void WriteLvglFrames(RunState& run);

// RAW and RAW_ALPHA: the current input's bytes (run.FileBytes), undecoded.
void WriteLvglFileBytes(RunState& run);

}  // namespace kestrin
