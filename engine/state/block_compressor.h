#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrin {

// A compression method that a front end brings, as it brings its picture
// decoders, so that the engine links no compression library itself.
class BlockCompressor {
  public:
    virtual ~BlockCompressor() = default;

    // `input` as one compressed block, which the reader's decompressor takes
    // whole (no frame, no size prefix).
    virtual std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> input) const = 0;
};

}  // namespace kestrin
