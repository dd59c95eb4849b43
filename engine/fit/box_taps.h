#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrin {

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

    Taps() = default;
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
inline void RowSums(const std::uint8_t* row, std::ptrdiff_t step, const Taps& taps,
                    std::int32_t* out) {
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

}  // namespace kestrin
