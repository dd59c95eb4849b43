#pragma once

#include <cstdint>

#include "fit/box_taps.h"
#include "state/picture_options.h"

namespace kestrin {

// The taps of `triangle` or `lanczos3` for kept columns (or rows) `from` to
// `from + count` of a side of `source` pixels scaled to `scaled`. Kept column
// x's centre lies at source position c = (x + 1/2)·source / scaled − 1/2; the
// kernel is widened by source / scaled where that is more than 1, so source
// pixel i lies at distance t = |(2i + 1)·scaled − (2x + 1)·source| / 2M,
// M = max(source, scaled), and takes the table's weight at the step nearest
// to t (half up). Pixels outside the picture take no part.
Taps KernelTaps(ResizeFilter filter, std::int64_t source, std::int64_t scaled, std::int64_t from,
                std::int32_t count);

// Which kept lines take each view line (a row, or a column when turned), with
// what weight: the entries of view line v are Start[v] to Start[v + 1].
struct Takers {
    std::vector<std::int32_t> Start;
    std::vector<std::int32_t> Line;
    std::vector<std::int32_t> Weight;
};
Takers TakersOf(const Taps& taps, std::int64_t viewLines);

}  // namespace kestrin
