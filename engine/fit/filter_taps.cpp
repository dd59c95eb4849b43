/*
 * Works out in whole numbers which source pixels each kept line of a resize reads, and with what
 * weight. KernelTaps walks the pixels near each kept centre and appends their weights to one flat
 * array, which First, Count and Offset index per kept line. TakersOf regroups those weights by
 * source line, for a caller that is fed one line at a time.
 */
#include "fit/filter_taps.h"

#include <algorithm>

#include "fit/resize_tables.h"

namespace kestrin {

namespace {

std::int32_t TriangleAt(std::int64_t step) {
    return static_cast<std::int32_t>((kKernelOne / kKernelSteps) * (kKernelSteps - step));
}

std::int32_t Lanczos3At(std::int64_t step) {
    return kLanczos3[step];
}

}  // namespace

Taps KernelTaps(ResizeFilter filter, std::int64_t source, std::int64_t scaled, std::int64_t from,
                std::int32_t count) {
    const bool lanczos = filter == ResizeFilter::Lanczos3;
    const std::int64_t reach = lanczos ? 3 : 1;
    std::int32_t (*const weightAt)(std::int64_t) = lanczos ? Lanczos3At : TriangleAt;
    const std::int64_t wide = std::max(source, scaled);
    const std::int64_t steps = reach * kKernelSteps;
    Taps taps;
    taps.First.resize(std::size_t(count));
    taps.Count.resize(std::size_t(count));
    taps.Offset.resize(std::size_t(count));
    for (std::int32_t k = 0; k < count; ++k) {
        const std::int64_t centre = (2 * (from + k) + 1) * source;
        // Every pixel within the kernel's reach, and a little more.
        const std::int64_t low =
            std::max<std::int64_t>(0, (centre - 2 * wide * reach) / (2 * scaled));
        const std::int64_t high =
            std::min(source - 1, (centre + 2 * wide * reach) / (2 * scaled) + 1);
        std::int64_t first = -1;
        std::int64_t last = -1;
        taps.Offset[std::size_t(k)] = static_cast<std::int32_t>(taps.Weights.size());
        for (std::int64_t i = low; i <= high; ++i) {
            const std::int64_t distance = (2 * i + 1) * scaled - centre;
            const std::int64_t step =
                ((distance < 0 ? -distance : distance) * kKernelSteps + wide) / (2 * wide);
            // The pixels taken form one unbroken run, so the walk skips up to it and stops just
            // past it. The test also keeps the table index below reach·kKernelSteps.
            if (step >= steps) {
                if (first >= 0) {
                    break;
                }
                continue;
            }
            if (first < 0) {
                first = i;
            }
            last = i;
            taps.Weights.push_back(weightAt(step));
        }
        taps.First[std::size_t(k)] = static_cast<std::int32_t>(first);
        taps.Count[std::size_t(k)] = static_cast<std::int32_t>(last - first + 1);
    }
    return taps;
}

Takers TakersOf(const Taps& taps, std::int64_t viewLines) {
    Takers takers;
    // A counting sort: tallies go one slot late, so that the running sum makes Start[v] the first
    // entry of line v.
    takers.Start.assign(std::size_t(viewLines) + 1, 0);
    for (std::size_t k = 0; k < taps.First.size(); ++k) {
        for (std::int32_t i = 0; i < taps.Count[k]; ++i) {
            ++takers.Start[std::size_t(taps.First[k] + i) + 1];
        }
    }
    for (std::size_t v = 0; v < std::size_t(viewLines); ++v) {
        takers.Start[v + 1] += takers.Start[v];
    }
    takers.Line.resize(std::size_t(takers.Start.back()));
    takers.Weight.resize(takers.Line.size());
    // The cursors are a copy, as Start must keep the bounds.
    std::vector<std::int32_t> next(takers.Start.begin(), takers.Start.end() - 1);
    for (std::size_t k = 0; k < taps.First.size(); ++k) {
        for (std::int32_t i = 0; i < taps.Count[k]; ++i) {
            const auto at = std::size_t(next[std::size_t(taps.First[k] + i)]++);
            takers.Line[at] = static_cast<std::int32_t>(k);
            takers.Weight[at] = taps.Weights[std::size_t(taps.Offset[k] + i)];
        }
    }
    return takers;
}

}  // namespace kestrin
