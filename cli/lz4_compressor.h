#pragma once

#include "state/block_compressor.h"

namespace kestrin::cli {

// LZ4 through liblz4: one raw block from LZ4_compress_HC at its highest
// level, as LVGL's LZ4_decompress_safe takes it. Null where the program was
// built without liblz4.
const BlockCompressor* Lz4Compressor();

}  // namespace kestrin::cli
