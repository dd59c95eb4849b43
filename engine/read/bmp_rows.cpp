/*
 * Expands uncompressed bitmap rows into RGBA, through channel masks or through the palette.
 * DecodeBmpRowsFrom does a whole picture, and BmpRowDecoder one row at a time with the same two
 * row functions. Both trust the layout's numbers as ReadBmpLayout left them and check just the
 * palette indices, which are known only once the pixels are read.
 */
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

#include "read/bmp_pixels.h"

namespace kestrin {

namespace {

// The 8-bit values of a channel of up to 8 bits, looked up rather than
// divided for each pixel; wider channels are scaled as they come.
class ChannelScale {
  public:
    explicit ChannelScale(const BmpChannel& channel) : channel_(channel) {
        if (channel.Bits <= 8) {
            // An absent channel has 0 bits and still fills entry 0, with 0. Its mask of 0 then
            // selects that entry for every pixel.
            for (std::uint32_t v = 0; v < (1u << channel.Bits); ++v) {
                table_[v] = ScaleChannel(v, channel.Bits);
            }
        }
    }

    std::uint8_t operator()(std::uint32_t pixel) const {
        // The mask is one run of bits starting at Shift, so the value is below 2^Bits and stays
        // inside the table.
        const std::uint32_t value = (pixel & channel_.Mask) >> channel_.Shift;
        return channel_.Bits <= 8 ? table_[value] : ScaleChannel(value, channel_.Bits);
    }

  private:
    BmpChannel channel_;
    std::array<std::uint8_t, 256> table_{};
};

void MaskedRow(const std::uint8_t* in, const BmpLayout& layout,
               const std::array<ChannelScale, 4>& scales, std::uint8_t* out) {
    const int bytes = layout.BitsPerPixel / 8;
    const bool alpha = layout.Channels[3].Bits > 0;
    for (std::int32_t x = 0; x < layout.Width; ++x, in += bytes, out += 4) {
        std::uint32_t pixel = 0;
        // Starts at the last byte because the pixel is little-endian: bytes 10 20 30 (hex) become
        // 0x302010, and mask 0xFF0000 picks 0x30 as red.
        for (int i = bytes - 1; i >= 0; --i) {
            pixel = pixel << 8 | in[i];
        }
        out[0] = scales[0](pixel);
        out[1] = scales[1](pixel);
        out[2] = scales[2](pixel);
        out[3] = alpha ? scales[3](pixel) : 255;
    }
}

// Leftmost pixel in the highest bits of each byte.
bool PaletteRow(const std::uint8_t* in, const BmpLayout& layout, std::uint8_t* out) {
    const int bits = layout.BitsPerPixel;
    const unsigned most = (1u << bits) - 1;
    const std::size_t entries = layout.Palette.size();
    for (std::int32_t x = 0; x < layout.Width; ++x, out += 4) {
        const std::size_t bit = std::size_t(x) * bits;
        // Depths 1, 4 and 8 divide a byte evenly, so an index does not straddle two bytes. At 4
        // bits, pixel 3 starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, its low half.
        const unsigned index = (in[bit / 8] >> (8 - bits - bit % 8)) & most;
        if (index >= entries) {
            return false;
        }
        const auto& colour = layout.Palette[index];
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out[3] = 255;
    }
    return true;
}

}  // namespace

struct BmpRowDecoder::Scales {
    std::array<ChannelScale, 4> Channels;
};

// The layout is kept by reference and must outlive the decoder, while the scales are built once
// from its channels.
BmpRowDecoder::BmpRowDecoder(const BmpLayout& layout)
    : layout_(layout),
      scales_(std::make_unique<Scales>(
          Scales{{ChannelScale(layout.Channels[0]), ChannelScale(layout.Channels[1]),
                  ChannelScale(layout.Channels[2]), ChannelScale(layout.Channels[3])}})) {}

// Defined here, where Scales is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
BmpRowDecoder::~BmpRowDecoder() = default;

bool BmpRowDecoder::Decode(const std::uint8_t* in, std::uint8_t* out) const {
    if (layout_.Encoding == BmpEncoding::Masks) {
        MaskedRow(in, layout_, scales_->Channels, out);
        return true;
    }
    return PaletteRow(in, layout_, out);
}

std::string DecodeBmpRows(std::span<const std::uint8_t> file, const BmpLayout& layout,
                          Picture& picture) {
    return DecodeBmpRowsFrom(file.data() + layout.PixelOffset, layout, picture);
}

std::string DecodeBmpRowsFrom(const std::uint8_t* rows, const BmpLayout& layout, Picture& picture) {
    const std::array<ChannelScale, 4> scales = {
        ChannelScale(layout.Channels[0]), ChannelScale(layout.Channels[1]),
        ChannelScale(layout.Channels[2]), ChannelScale(layout.Channels[3])};
    // Row r of the file goes to row r of the picture, whose end never reaches
    // a later row of the file (a file row is no longer than a picture row);
    // a bottom-up picture is turned upright afterwards.
    std::vector<std::uint8_t> in(layout.RowBytes);
    for (std::int32_t row = 0; row < layout.Height; ++row) {
        // The copy is needed because a file row may overlap the picture row written from it. With
        // two rows of five 24-bit pixels at the end of a 40-byte picture, file rows start at 8 and
        // 24, while picture row 0 covers 0 to 19: it runs over file row 0 but stops short of row
        // 1.
        std::memcpy(in.data(), rows + layout.RowBytes * std::size_t(row), layout.RowBytes);
        std::uint8_t* out = picture.Row(row);
        if (layout.Encoding == BmpEncoding::Masks) {
            MaskedRow(in.data(), layout, scales, out);
        } else if (!PaletteRow(in.data(), layout, out)) {
            // The picture is left partly written and not yet turned.
            return kBmpIndexPastPalette;
        }
    }
    if (!layout.TopDown) {
        const std::size_t rowBytes = std::size_t(picture.Width) * 4;
        // The middle row of an odd height stays in place: with five rows, 0 and 4 swap, then 1 and
        // 3.
        for (std::int32_t top = 0, bottom = picture.Height - 1; top < bottom; ++top, --bottom) {
            std::swap_ranges(picture.Row(top), picture.Row(top) + rowBytes, picture.Row(bottom));
        }
    }
    return {};
}

}  // namespace kestrin
