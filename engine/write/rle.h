#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kestrin {

// LVGL's run-length code over blocks of `blockSize` bytes: a control byte c
// with c & 0x80 copies the next c & 0x7F blocks as they are, any other
// repeats the next block c times (1 to 127 either way). The encoding is the
// shortest there is. A last block cut short by the end of `data` is copied,
// padded with zeros, as LVGL's decoder stops at the decompressed size.
std::vector<std::uint8_t> RleEncode(std::span<const std::uint8_t> data, int blockSize);

}  // namespace kestrin
