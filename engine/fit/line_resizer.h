#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fit/filter_taps.h"
#include "fit/resize.h"
#include "state/picture.h"

namespace kestrin {

// A resize by a filter's taps, in linear light or on the stored values,
// fed one view line at a time in any order: rows (each summed across at
// once) or, for decoded rows that are the view's columns, columns (each
// gathered into the kept columns it is under, and summed down when the
// last has come). Either way every kept pixel is summed across first,
// rounded, then down and rounded, so both give the same bytes.
class LineResizer {
  public:
    LineResizer(std::int64_t viewWidth, std::int64_t viewHeight, const ResizeWindow& window,
                const ResizeRule& rule, bool columns);

    // View line `line`: its first pixel at `first`, the next `step` bytes on.
    // The kept pixels it completes go into `into`.
    void Line(const std::uint8_t* first, std::ptrdiff_t step, std::int64_t line, Picture& into);

    // Whether any kept pixel takes view line `line`.
    bool Takes(std::int64_t line) const {
        return takers_.Start[std::size_t(line)] != takers_.Start[std::size_t(line) + 1];
    }

    // The values summed: 257 times the stored values, their light, or their
    // light times alpha; alpha as 257 times itself.
    enum : int { kStored, kLight, kLightByAlpha };

  private:
    template <int kRule>
    void SumAcross(const std::uint8_t* first, std::ptrdiff_t step);
    void Carry(const std::uint8_t* first, std::ptrdiff_t step);
    std::vector<std::int64_t>& Gathering(std::int32_t kept, std::size_t values);
    void FinishRow(std::int32_t kept, Picture& into);
    void FinishColumn(std::int32_t kept, Picture& into);
    void Store(const std::int64_t* sums, std::uint8_t* out) const;

    ResizeWindow window_;
    ResizeRule rule_;
    bool columns_ = false;
    Taps across_;
    Taps down_;
    std::vector<std::int64_t> acrossTotal_;
    std::vector<std::int64_t> downTotal_;
    Takers takers_;
    // Turned: the pixels of a column that any tap down reads, from
    // spanFirst_ to spanEnd_, as the values summed, four a pixel.
    std::int64_t spanFirst_ = 0;
    std::int64_t spanEnd_ = 0;
    std::vector<std::int64_t> carried_;     // a column's values (turned)
    std::vector<std::int64_t> acrossSums_;  // a row summed across, rounded
    std::vector<std::vector<std::int64_t>> gathered_;
    std::vector<std::int32_t> missing_;
    std::vector<std::vector<std::int64_t>> spare_;
};

}  // namespace kestrin
