#include "write/rle.h"

#include <cstring>
#include <deque>

namespace kestrin {

namespace {

constexpr std::int64_t kLongestRun = 127;

// The least of a sliding window of costs, the window's ends only moving on.
class WindowMinimum {
  public:
    void Push(std::int64_t position, std::int64_t cost) {
        while (!window_.empty() && window_.back().cost >= cost) {
            window_.pop_back();
        }
        window_.push_back({position, cost});
    }
    // The cheapest position from `first` on, or -1 when there is none.
    std::int64_t Best(std::int64_t first) {
        while (!window_.empty() && window_.front().position < first) {
            window_.pop_front();
        }
        return window_.empty() ? -1 : window_.front().position;
    }

  private:
    struct Entry {
        std::int64_t position;
        std::int64_t cost;
    };
    std::deque<Entry> window_;
};

}  // namespace

std::vector<std::uint8_t> RleEncode(std::span<const std::uint8_t> data, int blockSize) {
    const auto size = static_cast<std::int64_t>(blockSize);
    const auto length = static_cast<std::int64_t>(data.size());
    const std::int64_t blocks = (length + size - 1) / size;
    const bool lastCut = length % size != 0;
    std::vector<std::uint8_t> padded;
    const std::uint8_t* bytes = data.data();
    if (lastCut) {
        padded.assign(data.begin(), data.end());
        padded.resize(static_cast<std::size_t>(blocks * size), 0);
        bytes = padded.data();
    }
    // cost[i]: the fewest bytes for the first i blocks; from[i] where the
    // last run of that encoding starts, repeat[i] whether it repeats.
    std::vector<std::int64_t> cost(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<std::int64_t> from(static_cast<std::size_t>(blocks) + 1, 0);
    std::vector<bool> repeat(static_cast<std::size_t>(blocks) + 1, false);
    WindowMinimum copies;       // by cost[j] - j * size: a copy of blocks j..i-1
    WindowMinimum repeats;      // by cost[j]: a repeat of blocks j..i-1, all equal
    std::int64_t runStart = 0;  // the first block of the equal ones ending at i - 1
    for (std::int64_t i = 1; i <= blocks; ++i) {
        const std::int64_t j = i - 1;
        copies.Push(j, cost[j] - j * size);
        repeats.Push(j, cost[j]);
        if (j > 0 && std::memcmp(bytes + j * size, bytes + (j - 1) * size,
                                 static_cast<std::size_t>(size)) != 0) {
            runStart = j;
        }
        const std::int64_t window = i - kLongestRun > 0 ? i - kLongestRun : 0;
        const std::int64_t copyFrom = copies.Best(window);
        std::int64_t best = cost[copyFrom] + 1 + (i - copyFrom) * size;
        std::int64_t bestFrom = copyFrom;
        bool bestRepeat = false;
        // A cut last block is never repeated: LVGL would leave its bytes out.
        if (!(lastCut && i == blocks)) {
            const std::int64_t repeatFrom = repeats.Best(runStart > window ? runStart : window);
            if (repeatFrom >= 0 && cost[repeatFrom] + 1 + size < best) {
                best = cost[repeatFrom] + 1 + size;
                bestFrom = repeatFrom;
                bestRepeat = true;
            }
        }
        cost[i] = best;
        from[i] = bestFrom;
        repeat[i] = bestRepeat;
    }
    // The runs from the last back, then written first to last.
    std::vector<std::int64_t> ends;
    for (std::int64_t i = blocks; i > 0; i = from[i]) {
        ends.push_back(i);
    }
    std::vector<std::uint8_t> out;
    out.reserve(static_cast<std::size_t>(cost[blocks]));
    for (auto end = ends.rbegin(); end != ends.rend(); ++end) {
        const std::int64_t i = *end;
        const std::int64_t start = from[i];
        const std::uint8_t* first = bytes + start * size;
        if (repeat[i]) {
            out.push_back(static_cast<std::uint8_t>(i - start));
            out.insert(out.end(), first, first + size);
        } else {
            out.push_back(static_cast<std::uint8_t>(0x80 | (i - start)));
            out.insert(out.end(), first, bytes + i * size);
        }
    }
    return out;
}

}  // namespace kestrin
