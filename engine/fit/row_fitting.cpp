/*
 * Fits a picture to its target size while its decoded rows arrive one by one. The constructor
 * combines the EXIF orientation with the rotation and flips of the options into one set of axes,
 * sizes the output and picks one of four modes. Row then turns its count of rows into a view line,
 * which is a view column after a quarter turn, and hands it to that mode's code, which writes into
 * the fitted picture or adds to running sums. Rows must therefore come in decoding order, each
 * exactly once, before Finish moves the picture out.
 */
#include "fit/row_fitting.h"

#include <algorithm>
#include <cstring>

#include "fit/background.h"
#include "fit/picture_fitting.h"

namespace kestrin {

namespace {

// An origin and two steps: pixel (x, y) is at column ox + x * cx + y * rx of row oy + x * cy + y *
// ry.
struct Axes {
    std::int64_t ox, oy, cx, cy, rx, ry;
};

// Where pixel (x, y) of the picture a viewer shows lies in decoded rows of
// width x height, as each EXIF orientation turns them.
Axes OrientationAxes(std::int64_t w, std::int64_t h, int orientation) {
    switch (orientation) {
        case 2:
            return {w - 1, 0, -1, 0, 0, 1};
        case 3:
            return {w - 1, h - 1, -1, 0, 0, -1};
        case 4:
            return {0, h - 1, 1, 0, 0, -1};
        case 5:
            return {0, 0, 0, 1, 1, 0};
        case 6:
            // Shown pixel (x, y) is column y of decoded row h - 1 - x, so a decoded row becomes a
            // shown column.
            return {0, h - 1, 0, -1, 1, 0};
        case 7:
            return {w - 1, h - 1, 0, -1, -1, 0};
        case 8:
            return {w - 1, 0, 0, 1, -1, 0};
        default:
            return {0, 0, 1, 0, 0, 1};
    }
}

// The same for --rotate and --flip over a picture of width x height, as
// OrientedViewOf reads it.
Axes ViewOf(std::int64_t w, std::int64_t h, const PictureOptions& options, std::int64_t& viewWidth,
            std::int64_t& viewHeight) {
    Axes axes{};
    switch (options.RotateDegrees) {
        case 90:
            axes = {0, h - 1, 0, -1, 1, 0};
            break;
        case 180:
            axes = {w - 1, h - 1, -1, 0, 0, -1};
            break;
        case 270:
            axes = {w - 1, 0, 0, 1, -1, 0};
            break;
        default:
            axes = {0, 0, 1, 0, 0, 1};
            break;
    }
    const bool turned = options.RotateDegrees == 90 || options.RotateDegrees == 270;
    viewWidth = turned ? h : w;
    viewHeight = turned ? w : h;
    // Flips act on the rotated view, so they use its size, not w and h. The origin moves to the
    // far end and the step is negated: with four columns, ox 0 and cx 1 become ox 3 and cx -1.
    if (options.FlipHorizontal) {
        axes.ox += (viewWidth - 1) * axes.cx;
        axes.oy += (viewWidth - 1) * axes.cy;
        axes.cx = -axes.cx;
        axes.cy = -axes.cy;
    }
    if (options.FlipVertical) {
        axes.ox += (viewHeight - 1) * axes.rx;
        axes.oy += (viewHeight - 1) * axes.ry;
        axes.rx = -axes.rx;
        axes.ry = -axes.ry;
    }
    return axes;
}

// Rounds half up: total 15 over area 6 is 2.5 and gives 36 / 12 = 3. A total of 255 * area gives
// exactly 255, so full values still fit the byte.
std::uint8_t Average(std::int64_t total, std::int64_t area) {
    return static_cast<std::uint8_t>((2 * total + area) / (2 * area));
}

}  // namespace

ViewAxes AxesOf(std::int64_t width, std::int64_t height, int orientation,
                const PictureOptions& options, std::int64_t& viewWidth, std::int64_t& viewHeight) {
    const Axes shown = OrientationAxes(width, height, orientation);
    const bool sideways = orientation >= 5 && orientation <= 8;
    const Axes view = ViewOf(sideways ? height : width, sideways ? width : height, options,
                             viewWidth, viewHeight);
    // The view's steps in the shown picture, carried into the decoded rows.
    ViewAxes axes;
    // Take 4 x 3 rows, orientation 6 and a rotation of 90. The shown origin is (0, 2) and the
    // view's is (0, 3), both with column step (0, -1) and row step (1, 0). Together they give
    // origin (3, 2), ColumnX -1 and RowY -1: two quarter turns make a half turn.
    axes.OriginX = shown.ox + view.ox * shown.cx + view.oy * shown.rx;
    axes.OriginY = shown.oy + view.ox * shown.cy + view.oy * shown.ry;
    axes.ColumnX = view.cx * shown.cx + view.cy * shown.rx;
    axes.ColumnY = view.cx * shown.cy + view.cy * shown.ry;
    axes.RowX = view.rx * shown.cx + view.ry * shown.rx;
    axes.RowY = view.rx * shown.cy + view.ry * shown.ry;
    return axes;
}

Takers RowFitter::NearestTakersOf(const std::vector<std::int64_t>& lineOf, std::int64_t viewLines) {
    Takers takers;
    takers.Start.assign(std::size_t(viewLines) + 1, 0);
    for (const std::int64_t v : lineOf) {
        ++takers.Start[std::size_t(v) + 1];
    }
    for (std::size_t v = 0; v < std::size_t(viewLines); ++v) {
        takers.Start[v + 1] += takers.Start[v];
    }
    // The kept lines under one view line are next to each other.
    takers.Line.resize(lineOf.size());
    std::vector<std::int32_t> next(takers.Start.begin(), takers.Start.end() - 1);
    for (std::size_t k = 0; k < lineOf.size(); ++k) {
        takers.Line[std::size_t(next[std::size_t(lineOf[k])]++)] = static_cast<std::int32_t>(k);
    }
    return takers;
}

RowFitter::RowFitter(std::int32_t width, std::int32_t height, int orientation, bool hasAlpha,
                     bool ownColours, const PictureOptions& options) {
    axes_ = AxesOf(width, height, orientation, options, viewWidth_, viewHeight_);
    turned_ = axes_.ColumnY != 0;
    const bool sideways = orientation >= 5 && orientation <= 8;
    const auto [fittedWidth, fittedHeight] =
        FittedSize(sideways ? height : width, sideways ? width : height, options);
    fitted_.Width = static_cast<std::int32_t>(fittedWidth);
    fitted_.Height = static_cast<std::int32_t>(fittedHeight);
    fitted_.HasAlpha = hasAlpha;
    fitted_.Rgba.resize(std::size_t(fittedWidth) * std::size_t(fittedHeight) * 4);
    window_ = ResizeWindowFor(viewWidth_, viewHeight_, options);
    // A scaled width of 0 means no resizing: mode_ stays Copy and the view's pixels are only
    // rearranged.
    if (window_.ScaledWidth == 0) {
        return;
    }
    // The window does not cover the fitted picture. The background goes in before any row is
    // written over it, and the result then has alpha even when the source has none.
    if (window_.Columns < fitted_.Width || window_.Rows < fitted_.Height) {
        FillWithClearBackground(fitted_.Rgba.data(), fitted_.Rgba.size() / 4, options.Background);
        fitted_.HasAlpha = true;
    }
    const ResizeRule rule =
        ResizeRuleFor(options, viewWidth_, viewHeight_, window_, hasAlpha, ownColours);
    if (rule.Filter == ResizeFilter::Nearest) {
        mode_ = Mode::Nearest;
        columnOf_.resize(std::size_t(window_.Columns));
        for (std::int32_t x = 0; x < window_.Columns; ++x) {
            columnOf_[std::size_t(x)] =
                (2 * (window_.Left + x) + 1) * viewWidth_ / (2 * window_.ScaledWidth);
        }
        rowOf_.resize(std::size_t(window_.Rows));
        for (std::int32_t y = 0; y < window_.Rows; ++y) {
            rowOf_[std::size_t(y)] =
                (2 * (window_.Top + y) + 1) * viewHeight_ / (2 * window_.ScaledHeight);
        }
        takers_ =
            turned_ ? NearestTakersOf(columnOf_, viewWidth_) : NearestTakersOf(rowOf_, viewHeight_);
        return;
    }
    if (rule.Filter != ResizeFilter::Box || rule.Linear) {
        mode_ = Mode::Lines;
        lines_.emplace(viewWidth_, viewHeight_, window_, rule, turned_);
        return;
    }
    mode_ = Mode::Box;
    across_ = Taps(viewWidth_, window_.ScaledWidth, window_.Left, window_.Columns);
    down_ = Taps(viewHeight_, window_.ScaledHeight, window_.Top, window_.Rows);
    const Taps& taking = turned_ ? across_ : down_;
    takers_ = TakersOf(taking, turned_ ? viewWidth_ : viewHeight_);
    // missing_ counts the view lines each kept line still waits for. The vectors in totals_ start
    // empty and get their memory only when BoxRow reaches the line.
    missing_ = taking.Count;
    totals_.resize(taking.Count.size());
    sums_.resize(std::size_t(turned_ ? window_.Rows : window_.Columns) * 4);
}

void RowFitter::Row(const std::uint8_t* rgba) {
    const std::int64_t step = turned_ ? axes_.ColumnY : axes_.RowY;
    const std::int64_t line = (decodedRow_++ - axes_.OriginY) / step;
    switch (mode_) {
        case Mode::Copy:
            CopyRow(rgba, line);
            break;
        case Mode::Nearest:
            NearestRow(rgba, line);
            break;
        case Mode::Box:
            BoxRow(rgba, line);
            break;
        case Mode::Lines:
            lines_->Line(rgba + axes_.OriginX * 4, (turned_ ? axes_.RowX : axes_.ColumnX) * 4, line,
                         fitted_);
            break;
    }
}

std::uint8_t* RowFitter::NextRowInPlace() {
    if (mode_ != Mode::Copy || turned_ || axes_.ColumnX != 1) {
        return nullptr;
    }
    // decodedRow_ does not advance here, so Row must still be called with this pointer once the
    // row is decoded; CopyRow then finds it in place and copies nothing. A vertical flip only
    // changes which row is returned.
    return fitted_.Row(static_cast<std::int32_t>((decodedRow_ - axes_.OriginY) / axes_.RowY));
}

void RowFitter::CopyRow(const std::uint8_t* rgba, std::int64_t line) {
    const std::uint8_t* first = rgba + axes_.OriginX * 4;
    if (!turned_) {
        std::uint8_t* out = fitted_.Row(static_cast<std::int32_t>(line));
        if (axes_.ColumnX == 1) {
            if (out != first) {
                std::memcpy(out, first, std::size_t(viewWidth_) * 4);
            }
            return;
        }
        const std::ptrdiff_t step = axes_.ColumnX * 4;
        for (std::int64_t x = 0; x < viewWidth_; ++x, out += 4) {
            std::memcpy(out, first + x * step, 4);
        }
        return;
    }
    const std::ptrdiff_t step = axes_.RowX * 4;
    for (std::int64_t y = 0; y < viewHeight_; ++y) {
        std::memcpy(fitted_.Row(static_cast<std::int32_t>(y)) + line * 4, first + y * step, 4);
    }
}

void RowFitter::NearestRow(const std::uint8_t* rgba, std::int64_t line) {
    const std::uint8_t* first = rgba + axes_.OriginX * 4;
    // The range is empty when shrinking skips this line, and holds several kept lines when
    // enlarging repeats it.
    const auto from = std::size_t(takers_.Start[std::size_t(line)]);
    const auto to = std::size_t(takers_.Start[std::size_t(line) + 1]);
    for (std::size_t k = from; k < to; ++k) {
        const std::int32_t kept = takers_.Line[k];
        if (!turned_) {
            std::uint8_t* out = fitted_.Row(window_.IntoY + kept) + std::size_t(window_.IntoX) * 4;
            for (const std::int64_t column : columnOf_) {
                std::memcpy(out, first + column * axes_.ColumnX * 4, 4);
                out += 4;
            }
            continue;
        }
        const std::size_t at = std::size_t(window_.IntoX + kept) * 4;
        for (std::int32_t y = 0; y < window_.Rows; ++y) {
            std::memcpy(fitted_.Row(window_.IntoY + y) + at,
                        first + rowOf_[std::size_t(y)] * axes_.RowX * 4, 4);
        }
    }
}

void RowFitter::BoxRow(const std::uint8_t* rgba, std::int64_t line) {
    const auto from = std::size_t(takers_.Start[std::size_t(line)]);
    const auto to = std::size_t(takers_.Start[std::size_t(line) + 1]);
    if (from == to) {
        return;  // outside what a cover keeps
    }
    const std::uint8_t* first = rgba + axes_.OriginX * 4;
    const std::ptrdiff_t step = (turned_ ? axes_.RowX : axes_.ColumnX) * 4;
    // Sums run along the decoded row, which in a turned picture runs down the view.
    const Taps& along = turned_ ? down_ : across_;
    step == 4 ? RowSums<4>(first, 4, along, sums_.data())
              : RowSums<0>(first, step, along, sums_.data());
    for (std::size_t k = from; k < to; ++k) {
        const std::int32_t kept = takers_.Line[k];
        std::vector<std::int64_t>& total = totals_[std::size_t(kept)];
        // An empty vector marks a line not yet started. A buffer from spare_ still holds a
        // finished line's sums, so it is zeroed first.
        if (total.empty()) {
            if (spare_.empty()) {
                total.assign(sums_.size(), 0);
            } else {
                total = std::move(spare_.back());
                spare_.pop_back();
                std::fill(total.begin(), total.end(), 0);
            }
        }
        const std::int64_t w = takers_.Weight[k];
        for (std::size_t i = 0; i < sums_.size(); ++i) {
            total[i] += w * sums_[i];
        }
        // Counting down works from either end: under a flip the view lines arrive in descending
        // order, so the highest one would not mark the end.
        if (--missing_[std::size_t(kept)] == 0) {
            FinishLine(kept);
        }
    }
}

void RowFitter::FinishLine(std::int32_t line) {
    std::vector<std::int64_t>& total = totals_[std::size_t(line)];
    const std::int64_t area = viewWidth_ * viewHeight_;
    if (!turned_) {
        std::uint8_t* out = fitted_.Row(window_.IntoY + line) + std::size_t(window_.IntoX) * 4;
        for (std::size_t i = 0; i < total.size(); ++i) {
            out[i] = Average(total[i], area);
        }
    } else {
        const std::size_t at = std::size_t(window_.IntoX + line) * 4;
        for (std::int32_t y = 0; y < window_.Rows; ++y) {
            std::uint8_t* out = fitted_.Row(window_.IntoY + y) + at;
            for (std::size_t c = 0; c < 4; ++c) {
                out[c] = Average(total[std::size_t(y) * 4 + c], area);
            }
        }
    }
    spare_.push_back(std::move(total));
    // Leaves the entry empty, as BoxRow's test for a new line expects, while its buffer waits in
    // spare_ for the next one.
    total.clear();
}

}  // namespace kestrin
