#include "fit/resize.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrin {

namespace {

// The source columns (or rows) that each kept column covers, and by how
// much. In units where source column i spans [i·scaled, (i+1)·scaled) and
// column x spans [x·source, (x+1)·source), a weight is the length of the
// overlap; the weights of one column add up to `source`. A weight never
// exceeds the source's side, so 32 bits hold weight times channel value
// summed over a whole row.
struct Taps {
    std::vector<std::int32_t> First;
    std::vector<std::int32_t> Count;
    std::vector<std::int32_t> Offset;  // into Weights
    std::vector<std::int32_t> Weights;

    Taps(std::int64_t source, std::int64_t scaled, std::int64_t from, std::int32_t count) {
        First.resize(count);
        Count.resize(count);
        Offset.resize(count);
        for (std::int32_t k = 0; k < count; ++k) {
            const std::int64_t x = from + k;
            const std::int64_t start = x * source;
            const std::int64_t end = start + source;
            const std::int64_t first = start / scaled;
            const std::int64_t last = (end - 1) / scaled;
            First[k] = static_cast<std::int32_t>(first);
            Count[k] = static_cast<std::int32_t>(last - first + 1);
            Offset[k] = static_cast<std::int32_t>(Weights.size());
            for (std::int64_t i = first; i <= last; ++i) {
                const std::int64_t overlap =
                    std::min((i + 1) * scaled, end) - std::max(i * scaled, start);
                Weights.push_back(static_cast<std::int32_t>(overlap));
            }
        }
    }
};

// One source row's weighted sums for every kept column, four channels each.
template <std::ptrdiff_t kStep>
void RowSums(const std::uint8_t* row, std::ptrdiff_t step, const Taps& taps, std::int32_t* out) {
    if constexpr (kStep != 0) {
        step = kStep;
    }
    const std::size_t columns = taps.First.size();
    for (std::size_t x = 0; x < columns; ++x) {
        const std::uint8_t* pixel = row + taps.First[x] * step;
        const std::int32_t* weight = taps.Weights.data() + taps.Offset[x];
        std::int32_t r = 0;
        std::int32_t g = 0;
        std::int32_t b = 0;
        std::int32_t a = 0;
        for (std::int32_t k = taps.Count[x]; k > 0; --k, ++weight, pixel += step) {
            r += *weight * pixel[0];
            g += *weight * pixel[1];
            b += *weight * pixel[2];
            a += *weight * pixel[3];
        }
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
        out += 4;
    }
}

// Separable: each source row is summed across once (the row shared by two
// kept rows is kept from one to the next), then the rows are summed down.
void ResizeBox(const OrientedView& source, const ResizeWindow& window, Picture& into) {
    const Taps across(source.Width, window.ScaledWidth, window.Left, window.Columns);
    const Taps down(source.Height, window.ScaledHeight, window.Top, window.Rows);
    const std::size_t values = std::size_t(window.Columns) * 4;
    std::vector<std::int32_t> sums(values);
    std::vector<std::int64_t> total(values);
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
            out[i] = static_cast<std::uint8_t>((2 * total[i] + area) / (2 * area));
        }
    }
}

void ResizeNearest(const OrientedView& source, const ResizeWindow& window, Picture& into) {
    std::vector<std::int64_t> columns(window.Columns);
    for (std::int32_t x = 0; x < window.Columns; ++x) {
        const std::int64_t scaledX = window.Left + x;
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

void Resize(const OrientedView& source, const ResizeWindow& window, ResizeFilter filter,
            Picture& into) {
    if (filter == ResizeFilter::Nearest) {
        ResizeNearest(source, window, into);
    } else {
        ResizeBox(source, window, into);
    }
}

}  // namespace kestrin
