#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "read/bmp_layout.h"
#include "state/picture.h"

namespace kestrin {

// The decoding stages of a bitmap whose layout has been read; `picture` comes
// sized, every byte 0. Each returns the reason the file is refused, or empty.

// Uncompressed rows, through the palette or the channel masks. Sets the
// picture's alpha only where the layout has an alpha channel, 255 elsewhere.
std::string DecodeBmpRows(std::span<const std::uint8_t> file, const BmpLayout& layout,
                          Picture& picture);

// The same from the rows alone, in file order from `rows`, which may lie at
// the end of the picture's own memory: each row is taken out before the
// picture's rows are written over it.
std::string DecodeBmpRowsFrom(const std::uint8_t* rows, const BmpLayout& layout, Picture& picture);

// RLE8 and RLE4: the pixels the stream sets get alpha 255, the others stay
// transparent black.
std::string DecodeBmpRle(std::span<const std::uint8_t> file, const BmpLayout& layout,
                         Picture& picture);

// One uncompressed row of the file, as it lies there, into RGBA: false for
// an index past the palette. Alpha is 255 unless the layout has an alpha
// channel.
class BmpRowDecoder {
  public:
    explicit BmpRowDecoder(const BmpLayout& layout);
    ~BmpRowDecoder();
    bool Decode(const std::uint8_t* in, std::uint8_t* out) const;

  private:
    struct Scales;
    const BmpLayout& layout_;
    std::unique_ptr<Scales> scales_;
};

inline constexpr const char* kBmpIndexPastPalette = "BMP pixel index past the palette";

}  // namespace kestrin
