/*
 * Supplies the LZ4 block compressor, or null when KESTRIN_HAVE_LZ4 is not defined, so callers must
 * test the pointer before use.
 */
#include "lz4_compressor.h"

#ifdef KESTRIN_HAVE_LZ4
#include <lz4.h>
#include <lz4hc.h>

#include <stdexcept>
#endif

namespace kestrin::cli {

#ifdef KESTRIN_HAVE_LZ4

namespace {

class Lz4HighCompressor final : public BlockCompressor {
  public:
    std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> input) const override {
        const int size = static_cast<int>(input.size());
        // Sized for the worst case, then cut to the bytes written: 1000 input bytes reserve 1000 +
        // 3 + 16 = 1019.
        std::vector<std::uint8_t> out(static_cast<std::size_t>(LZ4_compressBound(size)));
        const int written = LZ4_compress_HC(reinterpret_cast<const char*>(input.data()),
                                            reinterpret_cast<char*>(out.data()), size,
                                            static_cast<int>(out.size()), LZ4HC_CLEVEL_MAX);
        // The bound is room enough for any input of this size.
        if (written <= 0) {
            throw std::length_error("LZ4_compress_HC");
        }
        out.resize(static_cast<std::size_t>(written));
        return out;
    }
};

}  // namespace

// One stateless object, built on the first call and shared by all callers, who must not delete it.
const BlockCompressor* Lz4Compressor() {
    static const Lz4HighCompressor compressor;
    return &compressor;
}

#else

const BlockCompressor* Lz4Compressor() {
    return nullptr;
}

#endif

}  // namespace kestrin::cli
