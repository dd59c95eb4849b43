/*
 * Works out the colours a display would show for the encoded pixels and hands them to the front
 * end as plain RGB. DisplayedColours picks one of three builders, for panels, for indexed formats
 * and for the rest, and each returns the same kind of lookup table. One loop then serves every
 * format: it shifts a byte out of the stored value and looks it up per channel.
 * ReportBitmapWritten feeds it from the run's state.
 */
#include "write/displayed_pixels.h"

#include <array>

#include "fit/dither.h"

namespace kestrin {

namespace {

// For each of R, G and B: which byte of the stored value it reads, and the
// 8-bit value each byte value stands for.
struct ShownChannels {
    // Right shifts in bits: 16, 8 and 0 take R, G and B out of a value laid out as 0xRRGGBB.
    std::array<int, 3> Shift{};
    std::array<std::array<std::uint8_t, 256>, 3> Shown{};
};

std::array<std::uint8_t, 256> Identity() {
    std::array<std::uint8_t, 256> table{};
    for (int v = 0; v < 256; ++v) {
        table[v] = static_cast<std::uint8_t>(v);
    }
    return table;
}

ShownChannels ChannelsOf(PixelFormat format, bool invert) {
    ShownChannels channels;
    channels.Shift = {16, 8, 0};
    // The starting point for formats the switch doesn't name: a stored byte is shown as it is.
    channels.Shown.fill(Identity());
    switch (format) {
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb565Le:
            channels.Shown = {TruncatingQuantiser(5).Level, TruncatingQuantiser(6).Level,
                              TruncatingQuantiser(5).Level};
            break;
        case PixelFormat::Rgb332:
            channels.Shown = {TruncatingQuantiser(3).Level, TruncatingQuantiser(3).Level,
                              TruncatingQuantiser(2).Level};
            break;
        case PixelFormat::Mono1:
        case PixelFormat::Alpha1:
            channels.Shown.fill(ThresholdQuantiser(128).Level);
            break;
        case PixelFormat::Grey4:
            channels.Shown.fill(NearestQuantiser(4).Level);
            break;
        case PixelFormat::Grey2:
            channels.Shown.fill(NearestQuantiser(2).Level);
            break;
        default:
            break;
    }
    // Such a format has one value per pixel, in the low byte. Reading it for all three channels
    // makes R, G and B equal, which shows as grey.
    if (!ReadsColour(format) || ReadsAlpha(format)) {
        channels.Shift = {0, 0, 0};
    }
    // A level flipped stands for its bits flipped: 255 minus its value.
    if (invert && TraitsOf(format).Inverts) {
        // Works on the finished 8-bit levels. The five bits 10110 repeat to 181, and 255 - 181 =
        // 74 is what the flipped bits 01001 repeat to.
        for (auto& table : channels.Shown) {
            for (std::uint8_t& value : table) {
                value = static_cast<std::uint8_t>(255 - value);
            }
        }
    }
    return channels;
}

// An index's colour as its stored palette entry gives it back.
ShownChannels PaletteChannels(const Palette& palette, PixelFormat paletteFormat) {
    ShownChannels channels;
    channels.Shift = {0, 0, 0};
    const bool rgb565 = paletteFormat != PixelFormat::Rgb888;
    const std::array<Quantiser, 3> levels = {TruncatingQuantiser(5), TruncatingQuantiser(6),
                                             TruncatingQuantiser(5)};
    // The index is the position in the tables, which have 256 places, so the palette must not hold
    // more entries. Places past its end stay zero and show black.
    for (std::size_t i = 0; i < palette.Entries.size(); ++i) {
        const PaletteEntry& entry = palette.Entries[i];
        const std::array<std::uint8_t, 3> rgb = {entry.R, entry.G, entry.B};
        for (std::size_t c = 0; c < 3; ++c) {
            // Every palette format but Rgb888 is taken as RGB565, so a colour loses the same low
            // bits here as in its stored entry.
            channels.Shown[c][i] = rgb565 ? levels[c].Level[rgb[c]] : rgb[c];
        }
    }
    return channels;
}

// A panel's index as its ink.
ShownChannels PanelChannels(const PanelTraits& panel) {
    ShownChannels channels;
    channels.Shift = {0, 0, 0};
    for (int i = 0; i < panel.Inks; ++i) {
        for (std::size_t c = 0; c < 3; ++c) {
            // Inks are 0xRRGGBB: c = 0, 1, 2 shift by 16, 8 and 0, and the cast keeps the low
            // byte, so 0xFF8000 gives 255, 128, 0.
            channels.Shown[c][std::size_t(i)] =
                static_cast<std::uint8_t>(panel.Ink[i] >> (16 - 8 * static_cast<int>(c)));
        }
    }
    return channels;
}

}  // namespace

std::vector<std::uint8_t> DisplayedColours(PixelFormat format, bool invert, const BitmapInfo& info,
                                           const PixelBuffer& pixels, const Palette& palette,
                                           PixelFormat paletteFormat) {
    // The panel test comes first, so a panel gets its fixed inks and never the picture's palette.
    const ShownChannels channels = IsPanel(format)         ? PanelChannels(PanelOf(format))
                                   : IndexBits(format) > 0 ? PaletteChannels(palette, paletteFormat)
                                                           : ChannelsOf(format, invert);
    const std::int64_t width = info.Width;
    // The loop below writes Width * Height * 3 bytes without a check, so PixelCount has to match
    // the two dimensions.
    std::vector<std::uint8_t> rgb(std::size_t(info.PixelCount) * 3);
    std::uint8_t* out = rgb.data();
    for (std::int64_t row = info.Height; row >= 1; --row) {
        // Pixels are numbered from 1 and row 1 is the bottom one, so counting rows down puts the
        // top first. At width 4 and height 3 the rows start at pixels 9, 5 and 1.
        const std::int64_t first = (row - 1) * width + 1;
        for (std::int64_t x = 0; x < width; ++x) {
            const EncodedPixel pixel = pixels.At(first + x);
            for (int c = 0; c < 3; ++c) {
                *out++ = channels.Shown[c][(pixel >> channels.Shift[c]) & 0xFF];
            }
        }
    }
    return rgb;
}

void ReportBitmapWritten(const RunState& run) {
    const auto& written = run.options.BitmapWritten;
    // Tested before the conversion, so a run without a callback doesn't pay for building the
    // colours.
    if (!written || run.info.PixelCount <= 0) {
        return;
    }
    written(run.info.Width, run.info.Height,
            DisplayedColours(run.Format, run.options.Invert, run.info, run.pixels,
                             run.PicturePalette, run.options.Layout.PaletteFormat));
}

}  // namespace kestrin
