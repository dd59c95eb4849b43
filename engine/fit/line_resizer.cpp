/*
 * Resizes a picture from view lines that arrive one by one, holding sums only for the kept lines
 * under way. The constructor prepares the taps of both directions, their weight totals and the
 * list of kept lines that each view line feeds. Line turns an arriving line into wider values,
 * adds them by weight to every kept line that takes it, and hands a kept line with nothing missing
 * to FinishRow or FinishColumn, which write its pixels through Store. A view line that is taken
 * must come exactly once, since arrivals are counted and not identified.
 */
#include "fit/line_resizer.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>
#include <utility>

#include "fit/resize_tables.h"

namespace kestrin {

namespace {

// s / w rounded half up, for w > 0 and s of either sign.
std::int64_t Rounded(std::int64_t s, std::int64_t w) {
    // This is floor((2s + w) / 2w). Division in C++ cuts towards zero, so a negative n is rounded
    // down by hand: s = -3, w = 2 (-1.5) gives n = -4, d = 4 and the result -1.
    const std::int64_t n = 2 * s + w;
    const std::int64_t d = 2 * w;
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The stored value whose light is nearest to each light, the higher one at a
// tie: past the midpoint between two stored values' lights is the upper.
const std::array<std::uint8_t, 65536>& StoredOfLinear() {
    // Built once, on the first call. The lights are visited in ascending order, so v only ever
    // moves up and one pass fills the table.
    static const std::array<std::uint8_t, 65536> table = [] {
        std::array<std::uint8_t, 65536> stored{};
        int v = 0;
        for (std::int32_t light = 0; light < 65536; ++light) {
            // Doubling the light compares it with the midpoint without halving an odd sum; the
            // bound on v keeps v + 1 inside the table.
            while (v < 255 && 2 * light >= kLinearOfStored[v] + kLinearOfStored[v + 1]) {
                ++v;
            }
            stored[std::size_t(light)] = static_cast<std::uint8_t>(v);
        }
        return stored;
    }();
    return table;
}

Taps TapsOf(ResizeFilter filter, std::int64_t source, std::int64_t scaled, std::int64_t from,
            std::int32_t count) {
    // Box taps come from the constructor of Taps; KernelTaps would treat Box as the triangle.
    if (filter == ResizeFilter::Box) {
        return Taps(source, scaled, from, count);
    }
    return KernelTaps(filter, source, scaled, from, count);
}

// The weights of a kept line are not scaled to a fixed sum, so their total is kept as the divisor
// for Rounded, which needs it above 0.
std::vector<std::int64_t> TotalsOf(const Taps& taps) {
    std::vector<std::int64_t> totals(taps.First.size());
    for (std::size_t k = 0; k < totals.size(); ++k) {
        const std::int32_t* weight = taps.Weights.data() + taps.Offset[k];
        for (std::int32_t i = 0; i < taps.Count[k]; ++i) {
            totals[k] += weight[i];
        }
    }
    return totals;
}

// The span of a line's pixels that any tap reads.
std::pair<std::int64_t, std::int64_t> SpanOf(const Taps& taps) {
    std::int64_t low = INT64_MAX;
    std::int64_t high = 0;
    for (std::size_t k = 0; k < taps.First.size(); ++k) {
        low = std::min<std::int64_t>(low, taps.First[k]);
        high = std::max<std::int64_t>(high, taps.First[k] + taps.Count[k]);
    }
    // Without taps, low would still be INT64_MAX; an empty span at 0 keeps the size worked out
    // from it at 0.
    return {taps.First.empty() ? 0 : low, high};
}

}  // namespace

LineResizer::LineResizer(std::int64_t viewWidth, std::int64_t viewHeight,
                         const ResizeWindow& window, const ResizeRule& rule, bool columns)
    : window_(window), rule_(rule), columns_(columns) {
    across_ = TapsOf(rule.Filter, viewWidth, window.ScaledWidth, window.Left, window.Columns);
    down_ = TapsOf(rule.Filter, viewHeight, window.ScaledHeight, window.Top, window.Rows);
    acrossTotal_ = TotalsOf(across_);
    downTotal_ = TotalsOf(down_);
    // Takers are needed only for the direction in which lines arrive: across when they are
    // columns, down when they are rows. The other direction is summed within a line.
    const Taps& taking = columns ? across_ : down_;
    takers_ = TakersOf(taking, columns ? viewWidth : viewHeight);
    // Starts as the number of view lines each kept line waits for, and is counted down to 0 as
    // they come.
    missing_ = taking.Count;
    gathered_.resize(taking.Count.size());
    if (columns) {
        std::tie(spanFirst_, spanEnd_) = SpanOf(down_);
        carried_.resize(std::size_t(spanEnd_ - spanFirst_) * 4);
    } else {
        acrossSums_.resize(std::size_t(window.Columns) * 4);
    }
    if (rule.Linear) {
        // Fills the table now, so that the first pixel stored does not have to wait for it.
        StoredOfLinear();
    }
}

// One pixel's values as they are summed, for each rule.
template <int kRule>
inline void ValuesOf(const std::uint8_t* pixel, std::int64_t* out) {
    // 257 · 255 = 65535, so stored values and alpha spread over the full 16-bit range that Store
    // clamps to and divides back by 257.
    if constexpr (kRule == LineResizer::kStored) {
        for (int c = 0; c < 3; ++c) {
            out[c] = 257 * pixel[c];
        }
    } else {
        const std::int64_t weight = kRule == LineResizer::kLightByAlpha ? pixel[3] : 1;
        for (int c = 0; c < 3; ++c) {
            out[c] = weight * kLinearOfStored[pixel[c]];
        }
    }
    out[3] = 257 * pixel[3];
}

// A row summed across straight from its pixels, each kept column's sums
// divided by its weights.
template <int kRule>
void LineResizer::SumAcross(const std::uint8_t* first, std::ptrdiff_t step) {
    for (std::size_t k = 0; k < across_.First.size(); ++k) {
        // The step is in bytes and need not be 4: it may be a whole row, or negative, when the
        // view is turned or mirrored.
        const std::uint8_t* pixel = first + std::int64_t{across_.First[k]} * step;
        const std::int32_t* weight = across_.Weights.data() + across_.Offset[k];
        std::int64_t sums[4] = {0, 0, 0, 0};
        for (std::int32_t i = across_.Count[k]; i > 0; --i, ++weight, pixel += step) {
            std::int64_t values[4];
            ValuesOf<kRule>(pixel, values);
            for (int c = 0; c < 4; ++c) {
                sums[c] += *weight * values[c];
            }
        }
        const std::int64_t total = acrossTotal_[k];
        for (int c = 0; c < 4; ++c) {
            // Rounding here, before anything is summed down, must match the rounding at the start
            // of FinishColumn, or rows and columns would give different bytes.
            acrossSums_[4 * k + std::size_t(c)] = Rounded(sums[c], total);
        }
    }
}

// Only converts the pixels and leaves them unweighted, because a column's weight differs for each
// kept column that takes it; Line applies it. Slot 0 of carried_ holds view row spanFirst_.
void LineResizer::Carry(const std::uint8_t* first, std::ptrdiff_t step) {
    const std::uint8_t* pixel = first + spanFirst_ * step;
    std::int64_t* out = carried_.data();
    const std::int64_t count = spanEnd_ - spanFirst_;
    for (std::int64_t i = 0; i < count; ++i, pixel += step, out += 4) {
        if (!rule_.Linear) {
            ValuesOf<kStored>(pixel, out);
        } else if (rule_.ByAlpha) {
            ValuesOf<kLightByAlpha>(pixel, out);
        } else {
            ValuesOf<kLight>(pixel, out);
        }
    }
}

std::vector<std::int64_t>& LineResizer::Gathering(std::int32_t kept, std::size_t values) {
    std::vector<std::int64_t>& sums = gathered_[std::size_t(kept)];
    // An empty vector marks a kept line that no view line has reached yet. Every buffer of one
    // resizer has the same size, so a finished line's buffer can be reused once it is zeroed.
    if (sums.empty()) {
        if (spare_.empty()) {
            sums.assign(values, 0);
        } else {
            sums = std::move(spare_.back());
            spare_.pop_back();
            std::fill(sums.begin(), sums.end(), 0);
        }
    }
    return sums;
}

void LineResizer::Line(const std::uint8_t* first, std::ptrdiff_t step, std::int64_t line,
                       Picture& into) {
    // Leaves before any pixel is converted when the line feeds nothing, as can happen to lines
    // outside the window.
    if (!Takes(line)) {
        return;
    }
    const auto from = std::size_t(takers_.Start[std::size_t(line)]);
    const auto to = std::size_t(takers_.Start[std::size_t(line) + 1]);
    if (columns_) {
        Carry(first, step);
    } else if (!rule_.Linear) {
        SumAcross<kStored>(first, step);
    } else if (rule_.ByAlpha) {
        SumAcross<kLightByAlpha>(first, step);
    } else {
        SumAcross<kLight>(first, step);
    }
    for (std::size_t t = from; t < to; ++t) {
        const std::int32_t kept = takers_.Line[t];
        const std::int64_t w = takers_.Weight[t];
        if (!columns_) {
            std::vector<std::int64_t>& sums = Gathering(kept, acrossSums_.size());
            for (std::size_t i = 0; i < sums.size(); ++i) {
                sums[i] += w * acrossSums_[i];
            }
        } else {
            std::vector<std::int64_t>& sums = Gathering(kept, carried_.size());
            for (std::size_t i = 0; i < sums.size(); ++i) {
                sums[i] += w * carried_[i];
            }
        }
        // The last arrival completes the kept line, whichever line it is. Its buffer goes to
        // spare_ only after the finish has read it, and the clear makes the slot surely empty,
        // since a moved-from vector's content is unspecified.
        if (--missing_[std::size_t(kept)] == 0) {
            columns_ ? FinishColumn(kept, into) : FinishRow(kept, into);
            spare_.push_back(std::move(gathered_[std::size_t(kept)]));
            gathered_[std::size_t(kept)].clear();
        }
    }
}

// The sums were already divided across in SumAcross, so only the division by the down weights is
// left.
void LineResizer::FinishRow(std::int32_t kept, Picture& into) {
    const std::vector<std::int64_t>& sums = gathered_[std::size_t(kept)];
    const std::int64_t total = downTotal_[std::size_t(kept)];
    std::uint8_t* out = into.Row(window_.IntoY + kept) + std::size_t(window_.IntoX) * 4;
    for (std::size_t i = 0; i < sums.size(); i += 4, out += 4) {
        const std::int64_t pixel[4] = {Rounded(sums[i], total), Rounded(sums[i + 1], total),
                                       Rounded(sums[i + 2], total), Rounded(sums[i + 3], total)};
        Store(pixel, out);
    }
}

void LineResizer::FinishColumn(std::int32_t kept, Picture& into) {
    std::vector<std::int64_t>& sums = gathered_[std::size_t(kept)];
    const std::int64_t across = acrossTotal_[std::size_t(kept)];
    // The gathered sums are still undivided across; they are rounded in place first, so that
    // summing down starts from the same values as in row mode.
    for (std::int64_t& sum : sums) {
        sum = Rounded(sum, across);
    }
    // Shifted back so that down_.First, which counts view rows from 0, can index it: with
    // spanFirst_ 10, row 12 is found at value (12 - 10) · 4 = 8 of sums.
    const std::int64_t* column = sums.data() - spanFirst_ * 4;
    const std::size_t at = std::size_t(window_.IntoX + kept) * 4;
    for (std::size_t y = 0; y < down_.First.size(); ++y) {
        const std::int64_t* pixel = column + std::int64_t{down_.First[y]} * 4;
        const std::int32_t* weight = down_.Weights.data() + down_.Offset[y];
        std::int64_t total[4] = {0, 0, 0, 0};
        for (std::int32_t i = down_.Count[y]; i > 0; --i, ++weight, pixel += 4) {
            for (int c = 0; c < 4; ++c) {
                total[c] += *weight * pixel[c];
            }
        }
        const std::int64_t down = downTotal_[y];
        const std::int64_t value[4] = {Rounded(total[0], down), Rounded(total[1], down),
                                       Rounded(total[2], down), Rounded(total[3], down)};
        Store(value, into.Row(window_.IntoY + static_cast<std::int32_t>(y)) + at);
    }
}

// Alpha to 8 bits; each colour's light (divided by the alpha it was weighed
// by) to the nearest stored value, or on the stored values to 8 bits.
void LineResizer::Store(const std::int64_t* sums, std::uint8_t* out) const {
    out[3] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(Rounded(sums[3], 257), 0, 255));
    for (int c = 0; c < 3; ++c) {
        std::int64_t value = sums[c];
        if (rule_.ByAlpha) {
            // The colour sum holds light · alpha and the alpha sum 257 · alpha, hence the factor
            // 257: light 1000 at alpha 128 gives 257 · 128000 / 32896 = 1000. With no alpha left
            // there is nothing to divide by, and the colour becomes 0.
            value = sums[3] > 0 ? Rounded(257 * sums[c], sums[3]) : 0;
        }
        // Negative Lanczos weights can push a sum below 0 or past 65535, which would index outside
        // the table or wrap in the cast to 8 bits.
        value = std::clamp<std::int64_t>(value, 0, 65535);
        out[c] = rule_.Linear ? StoredOfLinear()[std::size_t(value)]
                              : static_cast<std::uint8_t>(Rounded(value, 257));
    }
}

}  // namespace kestrin
