#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "state/collected_bitmaps.h"
#include "state/run_state.h"

namespace kestrin {

// What only the writer keeps from one input to the next of a run.
struct WriterState {
    // The header file's array: declared with the first bitmap whose pixels
    // were all read, its row size fixed by that bitmap; closed by the last
    // input's data block or, failing that, at the close.
    bool DeclarationWritten = false;
    std::int64_t RowSize = 0;
    bool ArrayClosed = false;

    // The styles written at the close (c, each, xbm): every converted bitmap.
    CollectedHeader Collected;
    // --format file: the current input's bytes.
    std::vector<std::uint8_t> FileBytes;
    // An LVGL C file: the descriptors' names so far.
    std::set<std::string> LvglNames;
    // The current animation's frames so far, and the name they share.
    std::vector<std::string> LvglFrames;
    std::string LvglFramesStem;
};

// The run's writer state, made at its first use.
WriterState& WriterOf(RunState& run);

}  // namespace kestrin
