#pragma once

#include <cstdint>
#include <vector>

#include "state/pixel_format.h"
#include "state/run_state.h"

namespace kestrin {

// What a display shows for the current bitmap's bytes: R, G, B for each
// pixel, top row first. A level stands for its bits repeated to 8; grey
// shows as grey, a mask's alpha as grey, a bit as 0 or 255; levels that
// --invert flips show flipped.
std::vector<std::uint8_t> DisplayedColours(PixelFormat format, bool invert, const BitmapInfo& info,
                                           const PixelBuffer& pixels);

// Hands the bitmap just written to the front end's RunOptions::BitmapWritten,
// if it has one.
void ReportBitmapWritten(const RunState& run);

}  // namespace kestrin
