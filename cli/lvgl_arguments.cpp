/*
 * Checks the LVGL options against each other and against the rest of the command line, then fills
 * in the options the run uses. The first conflict found is returned as text; an empty string means
 * success. Checks that need only the version come first, then the format name is looked up, and
 * last come the checks that depend on that format's properties. On an error the output structure
 * may already be partly filled.
 */
#include "lvgl_arguments.h"

#include "option_values.h"
#include "write/lvgl_formats.h"

namespace kestrin::cli {

std::string ResolveLvgl(const LvglArguments& given, const LvglSurroundings& around,
                        LvglOptions& lvgl) {
    // Version 0 means --lvgl wasn't given, so any option that depends on it is refused and lvgl
    // stays untouched.
    if (given.Version == 0) {
        if (!given.Cf.empty()) {
            return "--cf needs --lvgl 9 or 8";
        }
        if (given.StrideAlign || given.Compression) {
            return given.StrideAlign ? "--stride-align needs --lvgl 9"
                                     : "--compress needs --lvgl 9";
        }
        if (given.ColorDepth) {
            return "--color-depth needs --lvgl 8 and --binary";
        }
        if (given.Premultiply) {
            return "--premultiply needs --lvgl 9";
        }
        return {};
    }
    lvgl.Version = given.Version;
    if (given.Version == 8 && given.StrideAlign) {
        return "--stride-align needs --lvgl 9";
    }
    if (given.Version == 8 && given.Compression) {
        return "--compress needs --lvgl 9";
    }
    if (given.Version == 8 && given.Premultiply) {
        return "--premultiply needs --lvgl 9";
    }
    // Version 8 with HeaderMode false is the one combination that passes: --lvgl 9 fails the first
    // test, and a header run fails the second.
    if (given.ColorDepth && (given.Version != 8 || around.HeaderMode)) {
        return "--color-depth needs --lvgl 8 and --binary";
    }
    if (around.PixelOptions) {
        return "--lvgl takes its pixels from --cf: no --format, --mono, --color, --palette, "
               "--style, --words, --invert, --bit-order, --pages or --threshold";
    }
    if (!given.Cf.empty()) {
        // The lookup takes the version too, so a name is judged against the formats of that
        // version alone.
        lvgl.Cf = LvglCfNamed(given.Cf, given.Version);
        if (!lvgl.Cf) {
            return "--cf " + Quoted(given.Cf.c_str()) + " is no colour format of LVGL " +
                   std::to_string(given.Version) + ": " + LvglCfNames(given.Version);
        }
    }
    // Options not given get their defaults here, after the checks above have used the optionals to
    // tell an absent option from one given with its default value.
    lvgl.StrideAlign = given.StrideAlign.value_or(1);
    lvgl.Compression = given.Compression.value_or(LvglCompression::None);
    lvgl.ColorDepth = given.ColorDepth.value_or(LvglColorDepth::Depth16);
    lvgl.Premultiply = given.Premultiply;
    // Without --cf there is no format to test, so the checks below are skipped and lvgl.Cf keeps
    // the value it came in with.
    if (!lvgl.Cf) {
        return {};
    }
    const LvglFormat& format = LvglFormatOf(*lvgl.Cf);
    if (lvgl.Premultiply && !format.Premultiplies) {
        return std::string("--premultiply needs a --cf of colour and alpha, ") +
               LvglPremultipliedCfNames() + ", not " + format.Name;
    }
    if (format.Pixel == LvglPixel::File) {
        if (around.ChangesPicture) {
            return "--cf RAW and RAW_ALPHA take the files' bytes as they are: no --background, "
                   "--frames, --rotate, --flip, --resize or --dither";
        }
        if (around.Preview) {
            return "--preview does not go with --cf RAW or RAW_ALPHA";
        }
        // Tests the resolved value, so an explicit choice of no compression is accepted with these
        // formats.
        if (lvgl.Compression != LvglCompression::None) {
            return "--compress does not go with --cf RAW or RAW_ALPHA";
        }
    }
    if (around.Dither && !format.Dithers) {
        return std::string("--dither does not go with --cf ") + format.Name +
               ": it dithers colours that lose bits and palette indices, never alpha";
    }
    return {};
}

}  // namespace kestrin::cli
