/*
 * Fills the pixel store with the values or palette indices of a format, turning the picture's
 * top-first rows into bottom-first ones through StoredRow. QuantiseInto and IndexInto are
 * alternatives: each reserves the store and writes every pixel, the first straight or through one
 * dither per channel, the second through a palette it also hands back. AddAlphaInto merges into
 * values already there, so it has to follow QuantiseInto for the same picture.
 */
#include "fit/quantise.h"

#include <vector>

#include "fit/dither.h"
#include "fit/palette.h"

namespace kestrin {

namespace {

// The quantisers of a format's channels: the grey value's for the grey
// formats, red, green and blue's for the colour ones.
std::vector<Quantiser> ChannelQuantisers(PixelFormat format, int threshold) {
    // The number of quantisers carries meaning for the callers: one means a grey format, three
    // mean red, green and blue in that order, and none means that the format is never dithered.
    switch (format) {
        case PixelFormat::Mono1:
            return {ThresholdQuantiser(threshold)};
        case PixelFormat::Grey2:
            return {TruncatingQuantiser(2)};
        case PixelFormat::Grey4:
            return {TruncatingQuantiser(4)};
        case PixelFormat::Rgb565:
        case PixelFormat::Rgb565Le:
            return {TruncatingQuantiser(5), TruncatingQuantiser(6), TruncatingQuantiser(5)};
        case PixelFormat::Rgb332:
            return {TruncatingQuantiser(3), TruncatingQuantiser(3), TruncatingQuantiser(2)};
        default:
            return {};
    }
}

std::vector<std::uint32_t> PanelInks(PixelFormat format) {
    const PanelTraits& panel = PanelOf(format);
    return {panel.Ink, panel.Ink + panel.Inks};
}

EncodedPixel* StoredRow(PixelBuffer& pixels, std::int32_t width, std::int32_t height,
                        std::int32_t y) {
    // Span's first argument is 1 for the bottom row's first pixel. In a 4 x 3 picture, row 0
    // starts at 2 * 4 + 1 = 9 and row 2 at 1.
    return pixels.Span(std::int64_t{height - 1 - y} * width + 1, width);
}

// Without dither the writer chooses the levels (the colour formats' top
// bits, the grey formats' nearest level); only mono1's threshold is decided
// here.
void QuantisePlain(const Picture& picture, PixelFormat format, int threshold, PixelBuffer& pixels) {
    const std::int32_t width = picture.Width;
    const std::int32_t height = picture.Height;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* rgba = picture.Row(y);
        EncodedPixel* out = StoredRow(pixels, width, height, y);
        for (std::int32_t x = 0; x < width; ++x, rgba += 4) {
            EncodedPixel value = 0;
            if (ReadsAlpha(format)) {
                value = rgba[3];
            } else if (ReadsColour(format)) {
                value = EncodeColor(rgba[0], rgba[1], rgba[2]);
            } else {
                value = EncodeGrey(rgba[0], rgba[1], rgba[2]);
                if (format == PixelFormat::Mono1) {
                    // A grey equal to the threshold counts as white: with 128, a value of 128
                    // gives 255 and 127 gives 0.
                    value = value >= static_cast<EncodedPixel>(threshold) ? 255 : 0;
                }
            }
            out[x] = value;
        }
    }
}

// Each channel apart, a row at a time: the grey value for the grey formats,
// red, green and blue for the colour ones.
void QuantiseDithered(const Picture& picture, const std::vector<Quantiser>& quantisers,
                      Dither method, PixelBuffer& pixels) {
    const std::int32_t width = picture.Width;
    const std::int32_t height = picture.Height;
    // One dither per channel is made before the first row and kept to the last, so the rows must
    // be passed in order from the top.
    std::vector<ChannelDither> dithers;
    for (const Quantiser& quantiser : quantisers) {
        dithers.emplace_back(method, quantiser, width);
    }
    const bool grey = quantisers.size() == 1;
    for (std::int32_t y = 0; y < height; ++y) {
        EncodedPixel* out = StoredRow(pixels, width, height, y);
        for (std::size_t c = 0; c < dithers.size(); ++c) {
            const int channel = grey ? kGreyChannel : static_cast<int>(c);
            // Red, green and blue land at shifts 16, 8 and 0 of the same value, which leaves the
            // top byte for AddAlphaInto. A grey value sits at shift 0.
            const int shift = grey ? 0 : 16 - 8 * static_cast<int>(c);
            dithers[c].Row(picture.Row(y), channel, c == 0, shift, out, y);
        }
    }
}

}  // namespace

void QuantiseInto(const Picture& picture, PixelFormat format, const PictureOptions& options,
                  PixelBuffer& pixels) {
    pixels.Reserve(picture.PixelCount());
    const std::vector<Quantiser> quantisers = ChannelQuantisers(format, options.Threshold);
    // Formats without quantisers take the plain path whatever dither was asked for.
    if (options.DitherMethod == Dither::None || quantisers.empty()) {
        QuantisePlain(picture, format, options.Threshold, pixels);
        return;
    }
    QuantiseDithered(picture, quantisers, options.DitherMethod, pixels);
}

void AddAlphaInto(const Picture& picture, PixelBuffer& pixels) {
    const std::int32_t width = picture.Width;
    const std::int32_t height = picture.Height;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* rgba = picture.Row(y);
        EncodedPixel* out = StoredRow(pixels, width, height, y);
        for (std::int32_t x = 0; x < width; ++x) {
            // The byte is widened before the shift, because as a plain int an alpha of 128 or more
            // would run into the sign bit. The OR keeps the colour below: alpha 128 adds
            // 0x80000000.
            out[x] |= EncodedPixel{rgba[4 * x + 3]} << 24;
        }
    }
}

void IndexInto(const Picture& picture, PixelFormat format, const PictureOptions& options,
               Palette& palette, PixelBuffer& pixels) {
    pixels.Reserve(picture.PixelCount());
    // A copy with every alpha at 255, because palette choice and nearest-entry search both compare
    // alpha too: one colour at two alphas would otherwise take two entries.
    Picture opaque;
    opaque.Width = picture.Width;
    opaque.Height = picture.Height;
    opaque.Rgba = picture.Rgba;
    for (std::size_t i = 3; i < opaque.Rgba.size(); i += 4) {
        opaque.Rgba[i] = 255;
    }
    std::vector<std::uint8_t> indices(std::size_t(opaque.PixelCount()));
    // The order of precedence is a panel's inks, then the colours in the options, then the file's
    // own palette if it fits the index width (16 entries for 4 bits), and last a chosen one. The
    // original picture is asked here, as the opaque copy was not given the own palette.
    if (!IsPanel(format) && options.PaletteColours.empty() &&
        HasOwnPalette(picture, 1 << IndexBits(format))) {
        // The file's palette as it is: its entries keep their colours (a
        // display without alpha shows them so), and each pixel its index.
        palette = OwnPaletteOf(picture);
        indices = picture.OwnPalette.Indices;
    } else if (IsPanel(format) || !options.PaletteColours.empty()) {
        palette = GivenPalette(IsPanel(format) ? PanelInks(format) : options.PaletteColours);
        IndexPixelsInGiven(opaque, palette, options.DitherMethod, indices.data());
    } else {
        palette = ChoosePalette(opaque, 1 << IndexBits(format));
        IndexPixels(opaque, palette, options.DitherMethod, indices.data());
    }
    // The indices run top row first without gaps, so one pointer walks them all while StoredRow
    // does the flipping.
    const std::uint8_t* index = indices.data();
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        EncodedPixel* out = StoredRow(pixels, picture.Width, picture.Height, y);
        for (std::int32_t x = 0; x < picture.Width; ++x) {
            out[x] = *index++;
        }
    }
}

}  // namespace kestrin
