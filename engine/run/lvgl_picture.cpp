/*
 * Converts one fitted picture into LVGL image data and hands it to WriteLvglPicture.
 * ConvertLvglFrame chooses the format, rejects sizes beyond its limits, prepares a palette or
 * chroma key, and then produces one byte layout for each colour depth wanted. Each pass fills the
 * shared pixel store run.pixels anew and packs it into bytes, so whatever needs the store's values
 * must happen before the next pass. The store holds the bottom row first and counts positions from
 * 1, which is why rows are addressed as (height - 1 - y) * width + 1.
 */
#include "run/lvgl_picture.h"

#include <algorithm>
#include <vector>

#include "fit/background.h"
#include "fit/dither.h"
#include "fit/palette.h"
#include "fit/quantise.h"
#include "read/bitmap_reader.h"
#include "state/run_texts.h"
#include "write/displayed_pixels.h"
#include "write/lvgl_output.h"

namespace kestrin {

namespace {

// LVGL 8's chroma key, which every one of its colour depths holds exactly.
constexpr EncodedPixel kChromaKey = 0x00FF00;
constexpr std::int32_t kLvgl8LongestSide = 2047;
constexpr std::int64_t kLvgl9LongestStride = 65535;

// Looks at the alpha bytes only, every fourth from offset 3, and stops at the first that is not
// 255. The answer goes to LvglCfFor when the format is chosen.
bool IsOpaque(const Picture& picture) {
    if (!picture.HasAlpha) {
        return true;
    }
    for (std::size_t i = 3; i < picture.Rgba.size(); i += 4) {
        if (picture.Rgba[i] != 255) {
            return false;
        }
    }
    return true;
}

// Pixels under half opaque become the key, the others are laid over the
// background; alpha stays, so that the key can be found again.
void KeyChroma(Picture& picture, std::uint32_t background) {
    LayOverBackground(picture, background);
    for (std::size_t i = 0; i < picture.Rgba.size(); i += 4) {
        // Alpha 127 becomes the key and 128 does not. FillStore repeats this test on the same
        // alpha, so the two limits must stay equal.
        if (picture.Rgba[i + 3] < 128) {
            picture.Rgba[i] = 0;
            picture.Rgba[i + 1] = 255;
            picture.Rgba[i + 2] = 0;
        }
    }
}

// The palette's colours as LVGL 9 and 8 hold them: B, G, R, A, 2^bits entries.
std::vector<std::uint8_t> LvglPaletteEntries(const Palette& palette, int bits) {
    // Four bytes for each of the 2^bits entries, so 4 bits give 64 bytes. A shorter palette leaves
    // zeros at the end, and the loop's second bound keeps a longer one from writing past it.
    std::vector<std::uint8_t> bytes(std::size_t{4} << bits, 0);
    for (int i = 0; i < palette.Size && i < (1 << bits); ++i) {
        const PaletteEntry& entry = palette.Entries[static_cast<std::size_t>(i)];
        bytes[4 * static_cast<std::size_t>(i)] = entry.B;
        bytes[4 * static_cast<std::size_t>(i) + 1] = entry.G;
        bytes[4 * static_cast<std::size_t>(i) + 2] = entry.R;
        bytes[4 * static_cast<std::size_t>(i) + 3] = entry.A;
    }
    return bytes;
}

// Each pixel's index into the store.
void IndexIntoStore(RunState& run, const Picture& fitted, const Palette& palette, bool own) {
    const std::int32_t width = fitted.Width;
    const std::int32_t height = fitted.Height;
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(fitted.PixelCount()));
    if (own) {
        // Replaces the sized vector, so the picture's own indices must number one per pixel; the
        // copy below reads that many.
        indices = fitted.OwnPalette.Indices;
    } else if (run.options.Picture.PaletteColours.empty()) {
        IndexPixels(fitted, palette, run.options.Picture.DitherMethod, indices.data());
    } else {
        IndexPixelsInGiven(fitted, palette, run.options.Picture.DitherMethod, indices.data());
    }
    run.pixels.Reserve(fitted.PixelCount());
    for (std::int32_t y = 0; y < height; ++y) {
        // For a picture 4 wide and 3 high, row 0 goes to position 9 and row 2 to position 1.
        EncodedPixel* out = run.pixels.Span(std::int64_t{height - 1 - y} * width + 1, width);
        const std::uint8_t* in = indices.data() + std::size_t(y) * std::size_t(width);
        for (std::int32_t x = 0; x < width; ++x) {
            out[x] = in[x];
        }
    }
}

// The values of one pixel layout, by the project's rules for the channels it keeps.
void FillStore(RunState& run, const Picture& fitted, const LvglFormat& format, LvglPixel pixel) {
    QuantiseInto(fitted, ValueFormatOf(pixel), run.options.Picture, run.pixels);
    // Alpha is added to the values that quantising has just stored; Shown later takes it from bits
    // 24 to 31.
    if (StoresAlpha(pixel)) {
        AddAlphaInto(fitted, run.pixels);
    }
    if (format.Cf == LvglCf::TrueColorChromaKeyed) {
        // A dither may have moved the key's green: it goes back.
        for (std::int32_t y = 0; y < fitted.Height; ++y) {
            const std::uint8_t* rgba = fitted.Row(y);
            EncodedPixel* out = run.pixels.Span(
                std::int64_t{fitted.Height - 1 - y} * fitted.Width + 1, fitted.Width);
            for (std::int32_t x = 0; x < fitted.Width; ++x) {
                if (rgba[4 * x + 3] < 128) {
                    out[x] = kChromaKey;
                }
            }
        }
    }
}

// What a display shows for the store's values, R, G, B, A, straight: each
// colour level widened by repeating its bits, as the other formats show it;
// alpha as stored, the alpha formats' levels widened too, on black; LVGL 8's
// palette colours at the colour depth `depth` and its chroma key transparent.
std::vector<std::uint8_t> Shown(const RunState& run, const LvglFormat& format, LvglPixel pixel,
                                const Palette& palette, LvglColorDepth depth) {
    // The size comes from run.info and not from the fitted picture, so the two must agree on width
    // and height by the time this runs.
    const std::int64_t width = run.info.Width;
    const std::int64_t height = run.info.Height;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(run.info.PixelCount) * 4);
    std::vector<std::uint8_t> rgb;
    // Index and alpha values are not colours. For them rgb stays empty, and the loop leaves each
    // such pixel before it would read from it.
    if (pixel != LvglPixel::IndexBits && pixel != LvglPixel::AlphaBits) {
        rgb = DisplayedColours(ValueFormatOf(pixel), false, run.info, run.pixels);
    }
    // The levels of LVGL 8's palette colours at the depth, of alpha's bits.
    const bool depth8 = format.Version == 8 && depth == LvglColorDepth::Depth8;
    const bool depth16 = format.Version == 8 &&
                         (depth == LvglColorDepth::Depth16 || depth == LvglColorDepth::Depth16Swap);
    const Quantiser identity = TruncatingQuantiser(8);
    const Quantiser red = depth8    ? TruncatingQuantiser(3)
                          : depth16 ? TruncatingQuantiser(5)
                                    : identity;
    const Quantiser green = depth8    ? TruncatingQuantiser(3)
                            : depth16 ? TruncatingQuantiser(6)
                                      : identity;
    const Quantiser blue = depth8    ? TruncatingQuantiser(2)
                           : depth16 ? TruncatingQuantiser(5)
                                     : identity;
    // One bit of alpha is decided by a threshold of 128, and wider depths use their own number of
    // bits. A format with no bit count gets 8.
    const Quantiser alphaLevels = format.Bits == 1
                                      ? ThresholdQuantiser(128)
                                      : TruncatingQuantiser(format.Bits > 1 ? format.Bits : 8);
    const bool alpha = StoresAlpha(pixel);
    const bool keyed = format.Cf == LvglCf::TrueColorChromaKeyed;
    std::uint8_t* out = rgba.data();
    std::size_t i = 0;
    for (std::int64_t y = 0; y < height; ++y) {
        const EncodedPixel* row = run.pixels.From((height - 1 - y) * width + 1, width);
        for (std::int64_t x = 0; x < width; ++x, out += 4, i += 3) {
            const EncodedPixel value = row[x];
            if (pixel == LvglPixel::IndexBits) {
                const PaletteEntry& entry = palette.Entries[value & 0xFF];
                out[0] = red.Level[entry.R];
                out[1] = green.Level[entry.G];
                out[2] = blue.Level[entry.B];
                out[3] = entry.A;
                continue;
            }
            if (pixel == LvglPixel::AlphaBits) {
                out[0] = out[1] = out[2] = 0;
                out[3] = alphaLevels.Level[value & 0xFF];
                continue;
            }
            out[0] = rgb[i];
            out[1] = rgb[i + 1];
            out[2] = rgb[i + 2];
            out[3] = alpha ? static_cast<std::uint8_t>(value >> 24) : 255;
            // Compares the colour alone, without the alpha byte. An opaque pixel that is exactly
            // the key's green therefore turns transparent too.
            if (keyed && (value & 0xFFFFFF) == kChromaKey) {
                out[0] = out[1] = out[2] = out[3] = 0;
            }
        }
    }
    return rgba;
}

}  // namespace

// The result is the index width, so 4 means up to 16 colours, and 0 means that no palette is
// needed or no format was named.
int LvglPaletteBits(const LvglOptions& options) {
    if (!options.Cf) {
        return 0;
    }
    const LvglFormat& format = LvglFormatOf(*options.Cf);
    return format.Pixel == LvglPixel::IndexBits ? format.Bits : 0;
}

// Without a named format the answer is false: ConvertLvglFrame then chooses one according to the
// picture's opacity, which flattening beforehand would hide.
bool LvglLaysOverBackgroundFirst(const LvglOptions& options) {
    return options.Cf && !LvglFormatOf(*options.Cf).Alpha;
}

// May alter `fitted`, since a chroma-keyed format writes the key into its pixels. A rejected
// picture returns before that, with nothing stored or written for it.
void ConvertLvglFrame(RunState& run, Picture& fitted) {
    const LvglOptions& lvgl = run.options.Lvgl;
    // Opacity is tested on the picture as it came, before the key is applied.
    const LvglFormat& format = LvglFormatOf(LvglCfFor(lvgl, IsOpaque(fitted)));
    const bool cFile = run.HeaderMode;
    if (lvgl.Version == 8 &&
        (fitted.Width > kLvgl8LongestSide || fitted.Height > kLvgl8LongestSide)) {
        RejectInput(run, kLvgl8SideBox, kInputFormatError, kLvgl8SideLine);
        return;
    }
    // Stride alignment is an option of LVGL 9 alone; other versions get 1.
    const int align = lvgl.Version == 9 ? lvgl.StrideAlign : 1;
    LvglPicture picture;
    picture.Format = &format;
    picture.Width = fitted.Width;
    picture.Height = fitted.Height;
    picture.Stride = LvglStride(format.Pixel, format.Bits, fitted.Width, align);
    if (lvgl.Version == 9 && picture.Stride > kLvgl9LongestStride) {
        RejectInput(run, kLvgl9StrideBox, kInputFormatError, kLvgl9StrideLine);
        return;
    }
    if (format.Cf == LvglCf::TrueColorChromaKeyed) {
        KeyChroma(fitted, run.options.Picture.Background);
    }
    const bool premultiplied = LvglPremultiplied(lvgl, format);
    if (premultiplied) {
        picture.Flags = kLvglPremultiplied;
    }
    picture.Name = LvglDescriptorName(run);

    // A binary file for LVGL 8 has one layout at the depth asked for. A C file gets four when the
    // format's layout varies with depth, and in the remaining cases Depth16 simply stands as the
    // single entry.
    std::vector<LvglColorDepth> depths = {lvgl.Version == 8 && !cFile ? lvgl.ColorDepth
                                                                      : LvglColorDepth::Depth16};
    if (cFile && HasLayoutPerDepth(format)) {
        depths = {LvglColorDepth::Depth8, LvglColorDepth::Depth16, LvglColorDepth::Depth16Swap,
                  LvglColorDepth::Depth32};
    }
    const LvglColorDepth shownDepth = cFile ? LvglColorDepth::Depth16 : lvgl.ColorDepth;
    std::vector<std::uint8_t> shown;
    Palette palette;
    std::vector<std::uint8_t> paletteBytes;
    // A palette file's own palette goes through with its alpha, its pixels
    // with their indices.
    const bool own = format.Pixel == LvglPixel::IndexBits &&
                     run.options.Picture.PaletteColours.empty() &&
                     HasOwnPalette(fitted, 1 << format.Bits);
    if (format.Pixel == LvglPixel::IndexBits) {
        // The user's colours are opaque, so the picture is laid over the
        // background before it is indexed; the entries past them stay 0.
        palette = own ? OwnPaletteOf(fitted)
                  : run.options.Picture.PaletteColours.empty()
                      ? ChoosePalette(fitted, 1 << format.Bits)
                      : GivenPalette(run.options.Picture.PaletteColours);
        // Built once and copied to the front of every layout. Premultiplying changes these bytes
        // only, so Shown still finds straight colours in `palette`.
        paletteBytes = LvglPaletteEntries(palette, format.Bits);
        if (premultiplied) {
            PremultiplyLvglPalette(paletteBytes);
        }
    }
    for (const LvglColorDepth depth : depths) {
        const LvglPixel pixel = PixelAt(format, depth);
        // Computed again for each depth, because the pixel type, and with it the row length, can
        // differ from that of format.Pixel.
        const std::int64_t stride = LvglStride(pixel, format.Bits, fitted.Width, align);
        if (pixel == LvglPixel::IndexBits) {
            IndexIntoStore(run, fitted, palette, own);
        } else {
            FillStore(run, fitted, format, pixel);
        }
        LvglPicture::Layout layout;
        layout.Depth = depth;
        // Sizes are of a picture in the store, far from overflowing.
        const auto pixelBytes =
            static_cast<std::uint32_t>(LvglPixelBytes(pixel, stride, fitted.Height));
        // Zero-filled, so bytes that neither the palette nor the packing writes are 0. The pixels
        // follow the palette directly: with 4-bit indices they begin at byte 64.
        layout.Bytes.assign(paletteBytes.size() + pixelBytes, 0);
        std::copy(paletteBytes.begin(), paletteBytes.end(), layout.Bytes.begin());
        PackLvglPixels(pixel, format.Bits, run.pixels, fitted.Width, fitted.Height, stride,
                       layout.Bytes.data() + paletteBytes.size());
        // Done on the packed bytes after packing, which leaves the store's values straight for
        // Shown below.
        if (premultiplied) {
            PremultiplyLvglPixels(pixel, fitted.Width, fitted.Height, stride,
                                  layout.Bytes.data() + paletteBytes.size());
        }
        layout.Lines = LvglLinesOf(pixel, format.Bits, stride, fitted.Height);
        picture.Layouts.push_back(std::move(layout));
        // Must run in this pass, while the store still holds this depth's values. The size test
        // covers a single layout whose depth entry is not the one in the options, as with a binary
        // file for LVGL 9.
        if (run.options.RgbaBitmapWritten && (depth == shownDepth || depths.size() == 1)) {
            shown = Shown(run, format, pixel, palette, depth);
        }
    }
    // The size reported is that of the first layout, palette included; with four layouts that is
    // Depth8's.
    run.feedback.AppendLog(LvglFormatLine(
        format.Name, static_cast<std::int64_t>(picture.Layouts.front().Bytes.size())));
    run.feedback.AppendLog(kWritingOutputLine);
    run.Report.Format = format.Name;
    // Bytes and frames add up over the calls of a run, while the format name is replaced each
    // time.
    run.Report.DataBytes += static_cast<std::int64_t>(picture.Layouts.front().Bytes.size());
    ++run.Report.Frames;
    WriteLvglPicture(run, picture);
    // The pixels are moved out to the callback, after the picture has been written.
    if (run.options.RgbaBitmapWritten && run.info.PixelCount > 0) {
        run.options.RgbaBitmapWritten(run.info.Width, run.info.Height, std::move(shown));
    }
}

}  // namespace kestrin
