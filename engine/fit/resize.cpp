/*
 * Turns a whole view held in memory into the kept window of a resized picture, four bytes to a
 * pixel on both sides. ResizeRuleFor settles the filter first; Resize then sends the view down one
 * of three paths: nearest, box on the stored values, or a LineResizer fed row by row. The nearest
 * and box paths write only the window's rectangle, so whatever surrounds it in the target is the
 * caller's to fill.
 */
#include "fit/resize.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "fit/box_taps.h"
#include "fit/line_resizer.h"

namespace kestrin {

namespace {

// Separable: each source row is summed across once (the row shared by two
// kept rows is kept from one to the next), then the rows are summed down.
void ResizeBox(const OrientedView& source, const ResizeWindow& window, Picture& into) {
    const Taps across(source.Width, window.ScaledWidth, window.Left, window.Columns);
    const Taps down(source.Height, window.ScaledHeight, window.Top, window.Rows);
    const std::size_t values = std::size_t(window.Columns) * 4;
    std::vector<std::int32_t> sums(values);
    std::vector<std::int64_t> total(values);
    // No row has index -1, so the first row needed is always summed.
    std::int64_t summedRow = -1;
    const std::int64_t area = source.Width * source.Height;
    for (std::int32_t y = 0; y < window.Rows; ++y) {
        std::fill(total.begin(), total.end(), 0);
        const std::int32_t* weight = down.Weights.data() + down.Offset[y];
        for (std::int32_t k = 0; k < down.Count[y]; ++k) {
            const std::int64_t row = down.First[y] + k;
            if (row != summedRow) {
                const std::uint8_t* start = source.At(0, row);
                source.ColumnStep == 4 ? RowSums<4>(start, 4, across, sums.data())
                                       : RowSums<0>(start, source.ColumnStep, across, sums.data());
                summedRow = row;
            }
            const std::int64_t w = weight[k];
            for (std::size_t i = 0; i < values; ++i) {
                total[i] += w * sums[i];
            }
        }
        std::uint8_t* out = into.Row(window.IntoY + y) + std::size_t(window.IntoX) * 4;
        for (std::size_t i = 0; i < values; ++i) {
            // The weights across sum to Width and those down to Height, so their product is the
            // divisor. Adding half of it first rounds half up: with area 4 and total 10, (20 + 4)
            // / 8 gives 3 for 2.5.
            out[i] = static_cast<std::uint8_t>((2 * total[i] + area) / (2 * area));
        }
    }
}

void ResizeNearest(const OrientedView& source, const ResizeWindow& window, Picture& into) {
    std::vector<std::int64_t> columns(window.Columns);
    for (std::int32_t x = 0; x < window.Columns; ++x) {
        const std::int64_t scaledX = window.Left + x;
        // The scaled pixel's centre, kept in whole numbers. Five columns scaled to two read
        // columns 5 / 4 = 1 and 15 / 4 = 3, and even the last scaled column stays below Width.
        columns[x] = (2 * scaledX + 1) * source.Width / (2 * window.ScaledWidth);
    }
    for (std::int32_t y = 0; y < window.Rows; ++y) {
        const std::int64_t scaledY = window.Top + y;
        const std::int64_t row = (2 * scaledY + 1) * source.Height / (2 * window.ScaledHeight);
        std::uint8_t* out = into.Row(window.IntoY + y) + std::size_t(window.IntoX) * 4;
        for (std::int32_t x = 0; x < window.Columns; ++x, out += 4) {
            std::memcpy(out, source.At(columns[x], row), 4);
        }
    }
}

}  // namespace

ResizeRule ResizeRuleFor(const PictureOptions& options, std::int64_t viewWidth,
                         std::int64_t viewHeight, const ResizeWindow& window, bool hasAlpha,
                         bool ownColours) {
    ResizeRule rule;
    rule.Filter = options.Filter;
    if (rule.Filter == ResizeFilter::BoxUnlessEnlarged) {
        // Growth on one side is enough to choose Triangle, even when the other side shrinks.
        const bool enlarged = window.ScaledWidth > viewWidth || window.ScaledHeight > viewHeight;
        rule.Filter = enlarged ? ResizeFilter::Triangle : ResizeFilter::Box;
    }
    rule.Linear = !options.GammaResize;
    // Alpha weighting is confined to linear light: ResizeBox averages the four channels
    // independently of each other.
    rule.ByAlpha = rule.Linear && hasAlpha && ownColours;
    return rule;
}

void Resize(const OrientedView& source, const ResizeWindow& window, const ResizeRule& rule,
            Picture& into) {
    if (rule.Filter == ResizeFilter::Nearest) {
        ResizeNearest(source, window, into);
        return;
    }
    if (rule.Filter == ResizeFilter::Box && !rule.Linear) {
        ResizeBox(source, window, into);
        return;
    }
    // The final false means that the lines fed are the view's rows; RowFitter passes true for a
    // picture whose decoded rows are columns.
    LineResizer resizer(source.Width, source.Height, window, rule, false);
    for (std::int64_t y = 0; y < source.Height; ++y) {
        if (resizer.Takes(y)) {
            resizer.Line(source.At(0, y), source.ColumnStep, y, into);
        }
    }
}

}  // namespace kestrin
