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

// How kept pixels are made of the view's: the filter, with the default
// resolved; in linear light or on the stored values; and whether colours
// count by their alpha (where they are not laid over the background yet).
struct ResizeRule {
    ResizeFilter Filter = ResizeFilter::Box;
    bool Linear = true;
    bool ByAlpha = false;
};

// The rule for a view of viewWidth x viewHeight resized by `window`.
// `ownColours`: partly transparent pixels hold their own colours, not yet
// laid over the background.
ResizeRule ResizeRuleFor(const PictureOptions& options, std::int64_t viewWidth,
                         std::int64_t viewHeight, const ResizeWindow& window, bool hasAlpha,
                         bool ownColours);

// `nearest` takes the source pixel under each pixel's centre; box on the
// stored values gives each channel the exact area average, rounded half up;
// every other rule is a LineResizer's.
void Resize(const OrientedView& source, const ResizeWindow& window, const ResizeRule& rule,
            Picture& into);

}  // namespace kestrin
