#include "write/pack.h"

namespace kestrin {

namespace {

// The bits of one pixel in the packed formats; 0 for the others.
int LevelBits(PixelFormat format) {
    return TraitsOf(format).Packed ? TraitsOf(format).Bits : 0;
}

// The stored level of a value: the store holds 8-bit values, each grey the
// nearest level of its value, (v·top + 127) / 255, which gives a quantiser's
// level q back from the value q stands for.
unsigned Level(PixelFormat format, EncodedPixel value, bool invert) {
    unsigned level = 0;
    unsigned top = 1;
    if (IndexBits(format) > 0) {
        return value;
    }
    switch (format) {
        case PixelFormat::Grey2:
            top = 3;
            level = ((value & 0xFF) * top + 127) / 255;
            break;
        case PixelFormat::Grey4:
            top = 15;
            level = ((value & 0xFF) * top + 127) / 255;
            break;
        default:
            level = value >= 128 ? 1 : 0;
            break;
    }
    return invert ? top - level : level;
}

// Bytes a pixel of an unpacked format takes.
int PixelBytes(PixelFormat format) {
    return TraitsOf(format).Bytes;
}

std::uint8_t* PutPixel(PixelFormat format, EncodedPixel value, std::uint8_t* out) {
    switch (format) {
        case PixelFormat::Rgb888:
            *out++ = static_cast<std::uint8_t>(value >> 16);
            *out++ = static_cast<std::uint8_t>(value >> 8);
            *out++ = static_cast<std::uint8_t>(value);
            break;
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb565Le: {
            const std::uint16_t word = Rgb565Value(value);
            const auto high = static_cast<std::uint8_t>(word >> 8);
            const auto low = static_cast<std::uint8_t>(word & 0xFF);
            *out++ = format == PixelFormat::Rgb565 ? high : low;
            *out++ = format == PixelFormat::Rgb565 ? low : high;
            break;
        }
        case PixelFormat::Rgb332:
            *out++ = Rgb332Value(value);
            break;
        default:
            *out++ = static_cast<std::uint8_t>(value);
            break;
    }
    return out;
}

// Pixel (x, y) of the picture, y counted from the top; the store holds the
// bottom row first.
EncodedPixel At(const PixelBuffer& pixels, std::int32_t width, std::int32_t height, std::int32_t x,
                std::int32_t y) {
    return pixels.At(std::int64_t{height - 1 - y} * width + x + 1);
}

// What a panel stores for ink `index` in `plane`: its code in a one-plane
// panel; in a two-plane one, 0 where the plane's ink is (black in the first,
// the colour in the second), else 1.
unsigned PanelCode(const PanelTraits& panel, int plane, EncodedPixel index) {
    if (panel.Planes == 1) {
        return panel.Code[index % static_cast<unsigned>(panel.Inks)];
    }
    const EncodedPixel ink = plane == 0 ? 0 : 2;
    return index == ink ? 0 : 1;
}

// A panel's planes one after the other, each row starting a byte, the
// leftmost pixel highest; the bits past a row's end are white, as the
// drivers send whole bytes to the panel.
void PackPanel(const PanelTraits& panel, int bits, const PixelBuffer& pixels, std::int32_t width,
               std::int32_t height, std::uint8_t* out, const std::function<void()>& afterRow) {
    const int perByte = 8 / bits;
    for (int plane = 0; plane < panel.Planes; ++plane) {
        const unsigned white = PanelCode(panel, plane, kPanelWhite);
        for (std::int32_t y = 0; y < height; ++y) {
            unsigned byte = 0;
            int filled = 0;
            for (std::int32_t x = 0; x < width; ++x) {
                const unsigned code = PanelCode(panel, plane, At(pixels, width, height, x, y));
                byte |= code << (8 - bits - filled * bits);
                if (++filled == perByte) {
                    *out++ = static_cast<std::uint8_t>(byte);
                    byte = 0;
                    filled = 0;
                }
            }
            if (filled > 0) {
                for (; filled < perByte; ++filled) {
                    byte |= white << (8 - bits - filled * bits);
                }
                *out++ = static_cast<std::uint8_t>(byte);
            }
            if (afterRow) {
                afterRow();
            }
        }
    }
}

}  // namespace

PackLayout PackLayoutOf(const RunState& run) {
    PackLayout layout;
    layout.Format = run.Format;
    // An X11 bitmap's rows run lowest bit first, whatever order was left as default.
    layout.Order =
        run.options.Layout.Style == CodeStyle::Xbm ? BitOrder::Lsb : run.options.Layout.Order;
    layout.Pages = run.options.Layout.Pages && LevelBits(run.Format) == 1;
    layout.Invert = run.Invert;
    layout.PaletteFormat = run.options.Layout.PaletteFormat;
    return layout;
}

std::int64_t PaletteBytes(const PackLayout& layout) {
    const int bits = IndexBits(layout.Format);
    return bits == 0 ? 0 : std::int64_t{PixelBytes(layout.PaletteFormat)} << bits;
}

void PackPalette(const PackLayout& layout, const Palette& palette, std::uint8_t* out) {
    const int entries = 1 << IndexBits(layout.Format);
    for (int i = 0; i < entries; ++i) {
        const PaletteEntry& entry = palette.Entries[std::size_t(i)];
        out = PutPixel(layout.PaletteFormat, EncodeColor(entry.R, entry.G, entry.B), out);
    }
}

std::int64_t PackedBytes(const PackLayout& layout, std::int64_t width, std::int64_t height) {
    const int bits = LevelBits(layout.Format);
    if (bits == 0) {
        return PixelBytes(layout.Format) * width * height;
    }
    if (layout.Pages) {
        return width * ((height + 7) / 8);
    }
    const int perByte = 8 / bits;
    const int planes = IsPanel(layout.Format) ? PanelOf(layout.Format).Planes : 1;
    return (width + perByte - 1) / perByte * height * planes;
}

void PackBitmap(const PackLayout& layout, const PixelBuffer& pixels, std::int32_t width,
                std::int32_t height, std::uint8_t* out, const std::function<void()>& afterRow) {
    const PixelFormat format = layout.Format;
    const int bits = LevelBits(format);
    const bool lsb = layout.Order == BitOrder::Lsb;
    if (bits == 0) {
        for (std::int32_t y = 0; y < height; ++y) {
            for (std::int32_t x = 0; x < width; ++x) {
                out = PutPixel(format, At(pixels, width, height, x, y), out);
            }
            if (afterRow) {
                afterRow();
            }
        }
        return;
    }
    if (IsPanel(format)) {
        PackPanel(PanelOf(format), bits, pixels, width, height, out, afterRow);
        return;
    }
    if (layout.Pages) {
        // Byte p*W + x holds pixel (x, 8p + b) in bit b (lsb) or bit 7 - b (msb);
        // the rows past the picture's last stay 0.
        for (std::int32_t page = 0; page * 8 < height; ++page) {
            for (std::int32_t x = 0; x < width; ++x) {
                unsigned byte = 0;
                for (int b = 0; b < 8 && page * 8 + b < height; ++b) {
                    const unsigned level =
                        Level(format, At(pixels, width, height, x, page * 8 + b), layout.Invert);
                    byte |= level << (lsb ? b : 7 - b);
                }
                *out++ = static_cast<std::uint8_t>(byte);
            }
            if (afterRow) {
                afterRow();
            }
        }
        return;
    }
    // Rows start on a byte; the pixels left of a row's end fill the byte from
    // the high bits (msb) or the low bits (lsb), and the bits no pixel takes stay 0.
    const int perByte = 8 / bits;
    for (std::int32_t y = 0; y < height; ++y) {
        unsigned byte = 0;
        int filled = 0;
        for (std::int32_t x = 0; x < width; ++x) {
            const unsigned level = Level(format, At(pixels, width, height, x, y), layout.Invert);
            byte |= level << (lsb ? filled * bits : 8 - bits - filled * bits);
            if (++filled == perByte) {
                *out++ = static_cast<std::uint8_t>(byte);
                byte = 0;
                filled = 0;
            }
        }
        if (filled > 0) {
            *out++ = static_cast<std::uint8_t>(byte);
        }
        if (afterRow) {
            afterRow();
        }
    }
}

}  // namespace kestrin
