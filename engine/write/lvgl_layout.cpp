/*
 * Turns the pixel store's values into the bytes of LVGL images, and builds the headers and the
 * compressed block that go with them. A caller gets a row length from LvglStride, sizes its buffer
 * with LvglPixelBytes and hands both to PackLvglPixels, which fills it row by row through PackRow
 * or PackBitsRow. The RGB565 layouts with alpha are premultiplied in a second pass over the packed
 * bytes, so that pass must come after packing and run once; BgraPremultiplied is multiplied while
 * it is packed. No state is kept between calls.
 */
#include "write/lvgl_layout.h"

#include <cstring>

namespace kestrin {

namespace {

using P = LvglPixel;

// Bits above the low 16 are dropped, which lets PutLe32 pass its whole value: 0x12345678 becomes
// 78 56 34 12.
void PutLe16(std::uint8_t* out, std::uint32_t value) {
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* out, std::uint32_t value) {
    PutLe16(out, value);
    PutLe16(out + 2, value >> 16);
}

std::uint8_t Alpha(EncodedPixel value) {
    return static_cast<std::uint8_t>(value >> 24);
}

// Adding 127 before the division rounds to the nearest value: channel 101 at alpha 128 gives
// (12928 + 127) / 255 = 51, where plain division gives 50. Alpha 255 leaves the channel as it was
// and alpha 0 makes it 0.
std::uint8_t Premultiplied(std::uint32_t channel, std::uint32_t alpha) {
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

// One row of whole-byte pixels; `out` has room for them.
void PackRow(LvglPixel pixel, const EncodedPixel* row, std::int32_t width, std::uint8_t* out) {
    switch (pixel) {
        // For Rgb565A8 this writes the colour plane alone; PackLvglPixels adds the alpha plane
        // once all colour rows are done.
        case P::Rgb565:
        case P::Rgb565A8:
            for (std::int32_t x = 0; x < width; ++x, out += 2) {
                PutLe16(out, Rgb565Value(row[x]));
            }
            break;
        case P::Rgb565Swapped:
            for (std::int32_t x = 0; x < width; ++x, out += 2) {
                const std::uint16_t word = Rgb565Value(row[x]);
                out[0] = static_cast<std::uint8_t>(word >> 8);
                out[1] = static_cast<std::uint8_t>(word);
            }
            break;
        case P::Rgb565Alpha:
        case P::Rgb565SwappedAlpha: {
            const bool swapped = pixel == P::Rgb565SwappedAlpha;
            for (std::int32_t x = 0; x < width; ++x, out += 3) {
                const std::uint16_t word = Rgb565Value(row[x]);
                out[swapped ? 1 : 0] = static_cast<std::uint8_t>(word);
                out[swapped ? 0 : 1] = static_cast<std::uint8_t>(word >> 8);
                out[2] = Alpha(row[x]);
            }
            break;
        }
        case P::Rgb332:
            for (std::int32_t x = 0; x < width; ++x) {
                *out++ = Rgb332Value(row[x]);
            }
            break;
        case P::Rgb332Alpha:
            for (std::int32_t x = 0; x < width; ++x) {
                *out++ = Rgb332Value(row[x]);
                *out++ = Alpha(row[x]);
            }
            break;
        case P::Bgr:
        case P::Bgrx:
        case P::Bgra: {
            // Bgr has no fourth byte, so writing one would run past the end of an unpadded last
            // row.
            const int step = pixel == P::Bgr ? 3 : 4;
            for (std::int32_t x = 0; x < width; ++x, out += step) {
                const EncodedPixel value = row[x];
                out[0] = static_cast<std::uint8_t>(value);
                out[1] = static_cast<std::uint8_t>(value >> 8);
                out[2] = static_cast<std::uint8_t>(value >> 16);
                if (step == 4) {
                    out[3] = pixel == P::Bgra ? Alpha(value) : 0xFF;
                }
            }
            break;
        }
        case P::BgraPremultiplied:
            for (std::int32_t x = 0; x < width; ++x, out += 4) {
                const EncodedPixel value = row[x];
                const std::uint32_t alpha = Alpha(value);
                out[0] = Premultiplied(value & 0xFF, alpha);
                out[1] = Premultiplied((value >> 8) & 0xFF, alpha);
                out[2] = Premultiplied((value >> 16) & 0xFF, alpha);
                out[3] = static_cast<std::uint8_t>(alpha);
            }
            break;
        case P::GreyAlpha:
            for (std::int32_t x = 0; x < width; ++x) {
                *out++ = static_cast<std::uint8_t>(row[x]);
                *out++ = Alpha(row[x]);
            }
            break;
        case P::Grey:
        case P::File:
            for (std::int32_t x = 0; x < width; ++x) {
                *out++ = static_cast<std::uint8_t>(row[x]);
            }
            break;
        // PackLvglPixels sends these two to PackBitsRow, since their pixels can be smaller than a
        // byte.
        case P::AlphaBits:
        case P::IndexBits:
            break;
    }
}

// Alpha's top bits or indices, the leftmost pixel in the highest bits; the
// bits after the last pixel stay 0.
void PackBitsRow(LvglPixel pixel, int bits, const EncodedPixel* row, std::int32_t width,
                 std::uint8_t* out) {
    // Alpha loses its low bits: 0xB7 at 2 bits is 0xB7 >> 6 = 2. An index is used whole and must
    // be below 1 << bits, or it would spill into the bits of its neighbours.
    const int drop = pixel == P::AlphaBits ? 8 - bits : 0;
    unsigned byte = 0;
    int filled = 0;
    for (std::int32_t x = 0; x < width; ++x) {
        // At 2 bits the shifts run 6, 4, 2, 0, so the values 2, 1, 3 make 10 01 11 00, or 0x9C.
        // The test for exactly 8 below needs a bit count that divides 8.
        byte |= ((row[x] & 0xFF) >> drop) << (8 - bits - filled);
        filled += bits;
        if (filled == 8) {
            *out++ = static_cast<std::uint8_t>(byte);
            byte = 0;
            filled = 0;
        }
    }
    if (filled > 0) {
        *out = static_cast<std::uint8_t>(byte);
    }
}

// Divides without rounding, unlike Premultiplied: 0xFFFF at alpha 128 has fields 31, 63, 31, which
// become 15, 31, 15, or 0x7BEF. With alpha at most 255 no field grows, so none runs into the next.
std::uint16_t PremultipliedWord(std::uint16_t word, std::uint32_t alpha) {
    const std::uint32_t red = (word >> 11) * alpha / 255;
    const std::uint32_t green = ((word >> 5) & 0x3F) * alpha / 255;
    const std::uint32_t blue = (word & 0x1F) * alpha / 255;
    return static_cast<std::uint16_t>(red << 11 | green << 5 | blue);
}

}  // namespace

// Rounds up twice, to whole bytes and then to `align`, which must be at least 1: ten 2-bit pixels
// take 20 bits, so 3 bytes, and 4 with an align of 4.
std::int64_t LvglStride(LvglPixel pixel, int bits, std::int64_t width, int align) {
    const std::int64_t least = (width * PixelBits(pixel, bits) + 7) / 8;
    std::int64_t stride = (least + align - 1) / align * align;
    if (pixel == P::Rgb565A8) {
        // Only an odd `align` can leave an odd stride, and adding it once makes the stride even: 3
        // becomes 6 at an align of 3.
        while (stride % 2 != 0) {
            stride += align;
        }
    }
    return stride;
}

// Halving the stride is exact only for an even one, as LvglStride gives: stride 8 and height 3
// take 24 + 12 = 36 bytes.
std::int64_t LvglPixelBytes(LvglPixel pixel, std::int64_t stride, std::int64_t height) {
    return pixel == P::Rgb565A8 ? stride * height + stride / 2 * height : stride * height;
}

void PackLvglPixels(LvglPixel pixel, int bits, const PixelBuffer& pixels, std::int32_t width,
                    std::int32_t height, std::int64_t stride, std::uint8_t* out) {
    // The row packers write pixels only, so the padding up to the stride gets its zeros here.
    std::memset(out, 0, static_cast<std::size_t>(LvglPixelBytes(pixel, stride, height)));
    const bool packed = pixel == P::AlphaBits || pixel == P::IndexBits;
    for (std::int32_t y = 0; y < height; ++y) {
        // The store counts pixels from 1, bottom row first: at 4 by 3, output row 0 starts at
        // pixel 9 and row 2 at pixel 1. The 64-bit factor keeps the product from overflowing on
        // large pictures.
        const EncodedPixel* row = pixels.From(std::int64_t{height - 1 - y} * width + 1, width);
        std::uint8_t* rowOut = out + y * stride;
        packed ? PackBitsRow(pixel, bits, row, width, rowOut) : PackRow(pixel, row, width, rowOut);
    }
    if (pixel == P::Rgb565A8) {
        std::uint8_t* plane = out + stride * height;
        for (std::int32_t y = 0; y < height; ++y) {
            const EncodedPixel* row = pixels.From(std::int64_t{height - 1 - y} * width + 1, width);
            std::uint8_t* rowOut = plane + y * (stride / 2);
            for (std::int32_t x = 0; x < width; ++x) {
                rowOut[x] = Alpha(row[x]);
            }
        }
    }
}

void PremultiplyLvglPixels(LvglPixel pixel, std::int32_t width, std::int32_t height,
                           std::int64_t stride, std::uint8_t* bytes) {
    // Other layouts are left as they are.
    if (pixel != P::Rgb565A8 && pixel != P::Rgb565Alpha) {
        return;
    }
    const bool plane = pixel == P::Rgb565A8;
    const std::uint8_t* alphaPlane = bytes + stride * height;
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bytes + y * stride;
        const std::uint8_t* alphaRow = alphaPlane + y * (stride / 2);
        for (std::int32_t x = 0; x < width; ++x) {
            // Colour pixels are 2 bytes apart when alpha has its own plane, and 3 when it follows
            // each pixel.
            std::uint8_t* at = row + x * (plane ? 2 : 3);
            const std::uint32_t alpha = plane ? alphaRow[x] : at[2];
            PutLe16(at, PremultipliedWord(static_cast<std::uint16_t>(at[0] | at[1] << 8), alpha));
        }
    }
}

// The shift divides by 256, so even an opaque entry gets slightly darker: 255 at alpha 255 becomes
// 65025 >> 8 = 254. Bytes after the last whole entry are not touched.
void PremultiplyLvglPalette(std::span<std::uint8_t> entries) {
    for (std::size_t i = 0; i + 4 <= entries.size(); i += 4) {
        const unsigned alpha = entries[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            entries[i + c] = static_cast<std::uint8_t>(entries[i + c] * alpha >> 8);
        }
    }
}

// The entries follow the order of the bytes. An index format starts with its palette, one entry of
// 4 bytes a line, so 16 lines at 4 bits.
std::vector<LvglLines> LvglLinesOf(LvglPixel pixel, int bits, std::int64_t stride,
                                   std::int64_t height) {
    std::vector<LvglLines> lines;
    if (pixel == P::IndexBits) {
        lines.push_back({std::int64_t{1} << bits, 4});
    }
    lines.push_back({height, stride});
    if (pixel == P::Rgb565A8) {
        lines.push_back({height, stride / 2});
    }
    return lines;
}

// Width, height and stride keep 16 bits each, so larger values lose their top; stride 260 is
// stored as 04 01. The last two bytes stay 0.
std::array<std::uint8_t, 12> Lvgl9Header(std::uint8_t cf, std::uint16_t flags, std::int32_t width,
                                         std::int32_t height, std::int64_t stride) {
    std::array<std::uint8_t, 12> header{};
    header[0] = 0x19;
    header[1] = cf;
    PutLe16(&header[2], flags);
    PutLe16(&header[4], static_cast<std::uint32_t>(width));
    PutLe16(&header[6], static_cast<std::uint32_t>(height));
    PutLe16(&header[8], static_cast<std::uint32_t>(stride));
    return header;
}

// The width starts at bit 10 and the height at bit 21, leaving 11 bits for each; a width above
// 2047 would change the height. For cf 4 at 100 by 50 the word is 0x06419004, stored as 04 90 41
// 06.
std::array<std::uint8_t, 4> Lvgl8Header(std::uint8_t cf, std::int32_t width, std::int32_t height) {
    std::array<std::uint8_t, 4> header{};
    PutLe32(header.data(), std::uint32_t{cf} | static_cast<std::uint32_t>(width) << 10 |
                               static_cast<std::uint32_t>(height) << 21);
    return header;
}

// Both sizes are cut to 32 bits, and the compressed one leaves out these 12 bytes.
std::vector<std::uint8_t> LvglCompressedBlock(int method, std::span<const std::uint8_t> compressed,
                                              std::size_t decompressedSize) {
    std::vector<std::uint8_t> block(12 + compressed.size());
    PutLe32(&block[0], static_cast<std::uint32_t>(method));
    PutLe32(&block[4], static_cast<std::uint32_t>(compressed.size()));
    PutLe32(&block[8], static_cast<std::uint32_t>(decompressedSize));
    std::memcpy(block.data() + 12, compressed.data(), compressed.size());
    return block;
}

}  // namespace kestrin
