#include "run/lvgl_picture.h"

#include <vector>

#include "fit/background.h"
#include "fit/dither.h"
#include "fit/quantise.h"
#include "read/bitmap_reader.h"
#include "write/displayed_pixels.h"
#include "write/lvgl_output.h"

namespace kestrin {

namespace {

constexpr const char* kInputFormatError = "Input Format Error";
// LVGL 8's chroma key, which every one of its colour depths holds exactly.
constexpr EncodedPixel kChromaKey = 0x00FF00;
constexpr std::int32_t kLvgl8LongestSide = 2047;
constexpr std::int64_t kLvgl9LongestStride = 65535;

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
        if (picture.Rgba[i + 3] < 128) {
            picture.Rgba[i] = 0;
            picture.Rgba[i + 1] = 255;
            picture.Rgba[i + 2] = 0;
        }
    }
}

// The values of one pixel layout, by the project's rules for the channels it keeps.
void FillStore(RunState& run, const Picture& fitted, const LvglFormat& format, LvglPixel pixel) {
    QuantiseInto(fitted, ValueFormatOf(pixel), run.options.Picture, run.pixels);
    if (StoresAlpha(pixel)) {
        AddAlphaInto(fitted, run.pixels);
    }
    if (format.Cf == LvglCf::TrueColorChromaKeyed) {
        // A dither may have moved the key's green: it goes back.
        for (std::int32_t y = 0; y < fitted.Height; ++y) {
            const std::uint8_t* rgba = fitted.Row(y);
            EncodedPixel* out =
                &run.pixels.At(std::int64_t{fitted.Height - 1 - y} * fitted.Width + 1);
            for (std::int32_t x = 0; x < fitted.Width; ++x) {
                if (rgba[4 * x + 3] < 128) {
                    out[x] = kChromaKey;
                }
            }
        }
    }
}

std::uint8_t Over(std::uint32_t colour, std::uint32_t alpha, std::uint32_t background) {
    return static_cast<std::uint8_t>((colour * alpha + background * (255 - alpha) + 127) / 255);
}

// What a display shows for the store's values: colours as the other formats
// show them, laid over the background where they keep alpha; alpha's levels
// as grey; the chroma key as the background.
std::vector<std::uint8_t> Shown(const RunState& run, const LvglFormat& format, LvglPixel pixel) {
    std::vector<std::uint8_t> rgb =
        DisplayedColours(ValueFormatOf(pixel), false, run.info, run.pixels);
    const std::uint32_t background = run.options.Picture.Background;
    const std::uint32_t under[3] = {(background >> 16) & 0xFF, (background >> 8) & 0xFF,
                                    background & 0xFF};
    const std::int64_t width = run.info.Width;
    const std::int64_t height = run.info.Height;
    if (pixel == LvglPixel::AlphaBits && format.Bits < 8) {
        const Quantiser levels =
            format.Bits == 1 ? ThresholdQuantiser(128) : TruncatingQuantiser(format.Bits);
        for (std::uint8_t& value : rgb) {
            value = levels.Level[value];
        }
    }
    const bool alpha = StoresAlpha(pixel);
    const bool keyed = format.Cf == LvglCf::TrueColorChromaKeyed;
    if (!alpha && !keyed) {
        return rgb;
    }
    std::uint8_t* out = rgb.data();
    for (std::int64_t y = 0; y < height; ++y) {
        const EncodedPixel* row = run.pixels.From((height - 1 - y) * width + 1);
        for (std::int64_t x = 0; x < width; ++x, out += 3) {
            const std::uint32_t a =
                alpha ? row[x] >> 24 : ((row[x] & 0xFFFFFF) == kChromaKey ? 0 : 255);
            for (int c = 0; c < 3; ++c) {
                out[c] = Over(out[c], a, under[c]);
            }
        }
    }
    return rgb;
}

}  // namespace

bool LvglLaysOverBackgroundFirst(const LvglOptions& options) {
    return options.Cf && !LvglFormatOf(*options.Cf).Alpha;
}

void ConvertLvglFrame(RunState& run, Picture& fitted) {
    const LvglOptions& lvgl = run.options.Lvgl;
    const LvglFormat& format = LvglFormatOf(LvglCfFor(lvgl, IsOpaque(fitted)));
    const bool cFile = run.HeaderMode;
    if (lvgl.Version == 8 &&
        (fitted.Width > kLvgl8LongestSide || fitted.Height > kLvgl8LongestSide)) {
        RejectInput(run, "LVGL 8 images take at most 2047 pixels a side", kInputFormatError,
                    "Error - LVGL 8 images take at most 2047 pixels a side !");
        return;
    }
    const int align = lvgl.Version == 9 ? lvgl.StrideAlign : 1;
    LvglPicture picture;
    picture.Format = &format;
    picture.Width = fitted.Width;
    picture.Height = fitted.Height;
    picture.Stride = LvglStride(format.Pixel, format.Bits, fitted.Width, align);
    if (lvgl.Version == 9 && picture.Stride > kLvgl9LongestStride) {
        RejectInput(run, "LVGL 9 images take at most 65535 bytes a row", kInputFormatError,
                    "Error - LVGL 9 images take at most 65535 bytes a row !");
        return;
    }
    if (format.Cf == LvglCf::TrueColorChromaKeyed) {
        KeyChroma(fitted, run.options.Picture.Background);
    }
    if (format.Pixel == LvglPixel::BgraPremultiplied) {
        picture.Flags = kLvglPremultiplied;
    }
    picture.Name = LvglDescriptorName(run);

    std::vector<LvglColorDepth> depths = {lvgl.Version == 8 && !cFile ? lvgl.ColorDepth
                                                                      : LvglColorDepth::Depth16};
    if (cFile && HasLayoutPerDepth(format)) {
        depths = {LvglColorDepth::Depth8, LvglColorDepth::Depth16, LvglColorDepth::Depth16Swap,
                  LvglColorDepth::Depth32};
    }
    const LvglColorDepth shownDepth = cFile ? LvglColorDepth::Depth16 : lvgl.ColorDepth;
    std::vector<std::uint8_t> shown;
    for (const LvglColorDepth depth : depths) {
        const LvglPixel pixel = PixelAt(format, depth);
        const std::int64_t stride = LvglStride(pixel, format.Bits, fitted.Width, align);
        FillStore(run, fitted, format, pixel);
        LvglPicture::Layout layout;
        layout.Depth = depth;
        layout.Bytes.resize(static_cast<std::size_t>(LvglPixelBytes(pixel, stride, fitted.Height)));
        PackLvglPixels(pixel, format.Bits, run.pixels, fitted.Width, fitted.Height, stride,
                       layout.Bytes.data());
        layout.Lines = LvglLinesOf(pixel, format.Bits, stride, fitted.Height);
        picture.Layouts.push_back(std::move(layout));
        if (depth == shownDepth || depths.size() == 1) {
            shown = Shown(run, format, pixel);
        }
    }
    run.feedback.AppendLog("writing output file...");
    WriteLvglPicture(run, picture);
    if (run.options.BitmapWritten && run.info.PixelCount > 0) {
        run.options.BitmapWritten(run.info.Width, run.info.Height, std::move(shown));
    }
}

}  // namespace kestrin
