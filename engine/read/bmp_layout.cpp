/*
 * Turns the first bytes of a bitmap file into a BmpLayout, or into a sentence saying why the file
 * is refused; an empty string means success. ReadBmpLayout settles the header size first, because
 * that decides where the other fields lie, then compression, depth and dimensions, and then reads
 * either channel masks or a palette. The pixels themselves are not read, only their start and, for
 * uncompressed rows, their length are compared with the file size. On a refusal the layout may
 * already be partly filled, so callers must test the returned text before using it.
 */
#include "read/bmp_layout.h"

#include <bit>

#include "state/picture.h"

namespace kestrin {

namespace {

// Field positions in ReadBmpLayout count from the start of the file, so a field at offset k of the
// information header is read at 14 + k.
constexpr std::size_t kFileHeaderBytes = 14;

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kJpegOrRle24 = 4,
    kPng = 5,
    kAlphaBitFields = 6,
};

// Little-endian, like U32. Neither checks the range, so a caller must have compared the span's
// size with `at` plus the bytes read.
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | std::uint32_t{b[at + 1]} << 8;
}

std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    // The top byte is widened to unsigned before its shift: as an int, a byte of 0x80 or more
    // moved up by 24 would run into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

std::string Hex(std::uint32_t value) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text = "0x";
    // Starts at the top four bits and keeps leading zeros, so the text has eight digits: 0x7C00
    // gives 0x00007C00.
    for (int shift = 28; shift >= 0; shift -= 4) {
        text += digits[(value >> shift) & 0xF];
    }
    return text;
}

bool KnownHeaderSize(std::uint32_t size) {
    // OS/2 1.x, Windows 3 and its extensions up to V5, and OS/2 2.x, whose
    // first 40 bytes read as Windows 3's.
    for (std::uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
        if (size == known) {
            return true;
        }
    }
    return false;
}

// Compression 4 means RLE24 to OS/2 2.x and to any 24-bit writer, JPEG to
// Windows; 3 is Huffman coding to OS/2 2.x.
std::string CompressionRefusal(std::uint32_t compression, int bits, std::uint32_t headerSize) {
    const bool os2 = headerSize == 64;
    if (compression == kJpegOrRle24) {
        return os2 || bits == 24 ? "BMP compression RLE24 is not supported"
                                 : "BMP with embedded JPEG data is not supported";
    }
    if (compression == kPng) {
        return "BMP with embedded PNG data is not supported";
    }
    if (compression == kBitFields && os2) {
        return "BMP compression Huffman 1D is not supported";
    }
    // Values 4 and 5 have returned above, so for a 64-byte header this adds only value 6 to the
    // refused ones.
    if (compression > kAlphaBitFields || (os2 && compression > kJpegOrRle24)) {
        return "unknown BMP compression " + std::to_string(compression);
    }
    return {};
}

std::string DepthRefusal(std::uint32_t compression, int bits) {
    const std::string depth = std::to_string(bits) + " bit/pixel";
    switch (compression) {
        case kRgb:
            if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32) {
                return {};
            }
            return "BMP of " + depth + " is not supported";
        case kRle8:
            return bits == 8 ? "" : "BMP compression RLE8 with " + depth;
        case kRle4:
            return bits == 4 ? "" : "BMP compression RLE4 with " + depth;
        // CompressionRefusal runs first and leaves only the two bit-field values to arrive here.
        default:
            return bits == 16 || bits == 24 || bits == 32 ? "" : "BMP bit fields with " + depth;
    }
}

// Each mask one run of bits inside the pixel, no two sharing a bit.
std::string ReadChannels(const std::array<std::uint32_t, 4>& masks, int bits,
                         std::array<BmpChannel, 4>& channels) {
    std::uint32_t seen = 0;
    for (std::size_t c = 0; c < masks.size(); ++c) {
        const std::uint32_t mask = masks[c];
        if (mask == 0) {
            channels[c] = {};
            continue;
        }
        // Shifting a 32-bit value by 32 is undefined, and a 32-bit pixel has room for every mask,
        // so the test is left out at that depth.
        if (bits < 32 && (mask >> bits) != 0) {
            return "BMP channel mask " + Hex(mask) + " lies outside its " + std::to_string(bits) +
                   "-bit pixel";
        }
        const int shift = std::countr_zero(mask);
        const std::uint64_t run = std::uint64_t{mask} >> shift;
        // A run of ones from bit 0 shares no bit with its successor: mask 0x03E0 shifts to 0x1F,
        // and 0x1F & 0x20 is 0. Mask 0x5 gives 5 & 6 = 4 and is refused. With 64 bits, adding 1 to
        // a full 32-bit mask does not wrap.
        if ((run & (run + 1)) != 0) {
            return "BMP channel mask " + Hex(mask) + " is not contiguous";
        }
        if ((seen & mask) != 0) {
            return "BMP channel masks overlap";
        }
        seen |= mask;
        channels[c] = {mask, shift, std::popcount(mask)};
    }
    return {};
}

}  // namespace

std::uint8_t ScaleChannel(std::uint32_t value, int bits) {
    // An absent channel would otherwise divide by zero below.
    if (bits == 0) {
        return 0;
    }
    const std::uint64_t most = (std::uint64_t{1} << bits) - 1;
    // Adding half the divisor rounds to nearest. For value 16 of 5 bits, (16 * 510 + 31) / 62 is
    // 132, where 16 * 255 / 31 is about 131.6. The product needs 64 bits for wide channels.
    return static_cast<std::uint8_t>((value * std::uint64_t{510} + most) / (2 * most));
}

std::string BmpHeaderRefusal(std::uint32_t headerSize, std::size_t bytes) {
    // The size is checked first, so the sum below uses a header size of at most 124, not an
    // arbitrary number from the file.
    if (!KnownHeaderSize(headerSize)) {
        return "unsupported BMP header size " + std::to_string(headerSize);
    }
    if (bytes < kFileHeaderBytes + headerSize) {
        return "truncated BMP header";
    }
    return {};
}

std::string ReadBmpLayout(std::span<const std::uint8_t> file, std::size_t fileSize,
                          BmpLayout& layout) {
    // The header size occupies bytes 14 to 17, so 18 bytes must be there before it can be read.
    if (file.size() < kFileHeaderBytes + 4) {
        return "truncated BMP header";
    }
    const std::uint32_t headerSize = U32(file, 14);
    if (std::string refusal = BmpHeaderRefusal(headerSize, file.size()); !refusal.empty()) {
        return refusal;
    }
    // The 12-byte header has unsigned 16-bit dimensions and no compression or colour count. Those
    // two keep their zeros, which mean uncompressed and a full palette, and such a bitmap cannot
    // be top-down.
    const bool core = headerSize == 12;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t compression = kRgb;
    std::uint32_t coloursUsed = 0;
    int bits = 0;
    if (core) {
        width = U16(file, 18);
        height = U16(file, 20);
        bits = static_cast<int>(U16(file, 24));
    } else {
        width = static_cast<std::int32_t>(U32(file, 18));
        height = static_cast<std::int32_t>(U32(file, 22));
        bits = static_cast<int>(U16(file, 28));
        compression = U32(file, 30);
        coloursUsed = U32(file, 46);
    }
    if (std::string refusal = CompressionRefusal(compression, bits, headerSize); !refusal.empty()) {
        return refusal;
    }
    if (std::string refusal = DepthRefusal(compression, bits); !refusal.empty()) {
        return refusal;
    }
    layout.TopDown = height < 0;
    if (layout.TopDown) {
        // Negated in 64 bits, since the lowest 32-bit height, -2147483648, has no positive 32-bit
        // counterpart. The narrowing to 32 bits waits until PictureSizeRefusal has accepted both
        // dimensions.
        height = -height;
    }
    if (std::string refusal = PictureSizeRefusal(width, height); !refusal.empty()) {
        return refusal;
    }
    layout.Width = static_cast<std::int32_t>(width);
    layout.Height = static_cast<std::int32_t>(height);
    layout.BitsPerPixel = bits;

    std::size_t tableAt = kFileHeaderBytes + headerSize;
    if (compression == kRle8 || compression == kRle4) {
        if (layout.TopDown) {
            return "top-down BMP with RLE compression";
        }
        layout.Encoding = compression == kRle8 ? BmpEncoding::Rle8 : BmpEncoding::Rle4;
    } else {
        layout.Encoding = bits <= 8 ? BmpEncoding::Palette : BmpEncoding::Masks;
    }

    if (layout.Encoding == BmpEncoding::Masks) {
        // Defaults for pixels without masks of their own: five bits a channel at 16 bits per
        // pixel, eight at 24 and 32, with no alpha.
        std::array<std::uint32_t, 4> masks = {0x7C00, 0x03E0, 0x001F, 0};
        if (bits > 16) {
            masks = {0xFF0000, 0xFF00, 0xFF, 0};
        }
        if (compression == kBitFields || compression == kAlphaBitFields) {
            // A 40-byte header is followed by its masks; longer ones hold them.
            if (headerSize == 40) {
                const std::size_t count = compression == kAlphaBitFields ? 4 : 3;
                if (file.size() < tableAt + 4 * count) {
                    return "truncated BMP header";
                }
                for (std::size_t c = 0; c < count; ++c, tableAt += 4) {
                    masks[c] = U32(file, tableAt);
                }
            } else {
                for (std::size_t c = 0; c < 3; ++c) {
                    masks[c] = U32(file, kFileHeaderBytes + 40 + 4 * c);
                }
            }
        }
        // The alpha mask of a header that has one holds for uncompressed
        // 32-bit pixels too, whose fourth byte is otherwise unused.
        if (headerSize >= 56 && (compression != kRgb || bits == 32)) {
            masks[3] = U32(file, kFileHeaderBytes + 52);
        }
        if (std::string refusal = ReadChannels(masks, bits, layout.Channels); !refusal.empty()) {
            return refusal;
        }
    } else {
        const std::uint64_t most = std::uint64_t{1} << bits;
        // A count of 0 stands for the full palette, so 8 bits per pixel means 256 entries, or 1024
        // bytes at four bytes each.
        const std::uint64_t count = coloursUsed == 0 ? most : coloursUsed;
        if (count > most) {
            return "BMP palette larger than its depth allows";
        }
        const std::size_t entryBytes = core ? 3 : 4;
        // BmpHeaderRefusal has ensured that the file reaches tableAt, so the subtraction cannot
        // wrap.
        if ((file.size() - tableAt) / entryBytes < count) {
            return "truncated BMP palette";
        }
        layout.Palette.resize(count);
        for (auto& entry : layout.Palette) {
            // Entries lie in the file as blue, green, red; the fourth byte of the longer form is
            // skipped.
            entry = {file[tableAt + 2], file[tableAt + 1], file[tableAt]};
            tableAt += entryBytes;
        }
    }

    layout.PixelOffset = U32(file, 10);
    // Measured against fileSize rather than the span, which may hold just the head of the file.
    if (layout.PixelOffset >= fileSize) {
        return "BMP pixel data starts past the end of the file";
    }
    // RLE data has no length known in advance; DecodeBmpRle checks its stream as it reads.
    if (layout.Encoding == BmpEncoding::Palette || layout.Encoding == BmpEncoding::Masks) {
        // Rows are padded to whole 32-bit words: five pixels of 24 bits make 120 bits, (120 + 31)
        // / 32 = 4 words, 16 bytes. Dividing the remaining bytes by this, instead of multiplying
        // by the height, avoids an overflow.
        layout.RowBytes = (std::size_t(layout.Width) * bits + 31) / 32 * 4;
        if ((fileSize - layout.PixelOffset) / layout.RowBytes < std::size_t(layout.Height)) {
            return "truncated BMP pixel data";
        }
    }
    return {};
}

}  // namespace kestrin
