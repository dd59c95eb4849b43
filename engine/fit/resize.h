#pragma once

#include <cstdint>

#include "fit/oriented_view.h"
#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// The part of a resized picture that is kept: the view becomes ScaledWidth x
// ScaledHeight, and of that the Columns x Rows window at (Left, Top) goes
// into the target picture at (IntoX, IntoY). Only the window is computed, so
// a cover that scales far past the display costs no more than the display.
struct ResizeWindow {
    std::int64_t ScaledWidth = 0;
    std::int64_t ScaledHeight = 0;
    std::int64_t Left = 0;
    std::int64_t Top = 0;
    std::int32_t Columns = 0;
    std::int32_t Rows = 0;
    std::int32_t IntoX = 0;
    std::int32_t IntoY = 0;
};

// R, G, B and alpha alike: `box` gives each channel the exact area average,
// rounded half up; `nearest` the source pixel under each pixel's centre.
void Resize(const OrientedView& source, const ResizeWindow& window, ResizeFilter filter,
            Picture& into);

}  // namespace kestrin
