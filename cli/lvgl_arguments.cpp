/*
 * Turns the LVGL options into settings in two steps. TakeLvglOption checks each argument by itself
 * and records it in LvglArguments. Once all are read, ResolveLvgl checks them against each other
 * and against the rest of the command line, then fills LvglOptions with values and defaults. Both
 * report a usage error as text, and an empty string means success.
 */
#include "lvgl_arguments.h"

#include <cstring>
#include <utility>

#include "option_values.h"
#include "write/lvgl_formats.h"

namespace kestrin::cli {

namespace {

// Compares the whole text, case included, so "16" never matches "16swap". The array's size is
// deduced, so a table can gain a row without other changes here, but the error texts below spell
// out the choices and must be kept in step.
template <typename T, std::size_t N>
std::optional<T> Named(const char* text, const std::pair<const char*, T> (&names)[N]) {
    for (const auto& [name, value] : names) {
        if (std::strcmp(text, name) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

constexpr std::pair<const char*, int> kVersions[] = {{"9", 9}, {"8", 8}};
constexpr std::pair<const char*, LvglCompression> kCompressions[] = {
    {"none", LvglCompression::None}, {"rle", LvglCompression::Rle}, {"lz4", LvglCompression::Lz4}};
constexpr std::pair<const char*, LvglColorDepth> kDepths[] = {
    {"8", LvglColorDepth::Depth8},
    {"16", LvglColorDepth::Depth16},
    {"16swap", LvglColorDepth::Depth16Swap},
    {"32", LvglColorDepth::Depth32}};

}  // namespace

// A rejected argument leaves its field unchanged, and a repeated option overwrites the earlier
// value.
std::string TakeLvglOption(int option, const char* argument, LvglArguments& lvgl) {
    switch (option) {
        case kLvglOption:
            if (auto version = Named(argument, kVersions)) {
                lvgl.Version = *version;
                return {};
            }
            return "--lvgl " + Quoted(argument) + ": 9 or 8";
        case kCfOption:
            if (*argument == '\0') {
                return "the --cf NAME is empty";
            }
            // Only stored here; ResolveLvgl looks the name up once the version is known.
            lvgl.Cf = argument;
            return {};
        case kStrideAlignOption:
            if (auto align = NumberIn(argument, 1, 64)) {
                lvgl.StrideAlign = *align;
                return {};
            }
            return "--stride-align " + Quoted(argument) + ": a number from 1 to 64";
        case kCompressOption:
            if (auto method = Named(argument, kCompressions)) {
                lvgl.Compression = *method;
                return {};
            }
            return "--compress " + Quoted(argument) + ": none, rle or lz4";
        case kColorDepthOption:
            if (auto depth = Named(argument, kDepths)) {
                lvgl.ColorDepth = *depth;
                return {};
            }
            return "--color-depth " + Quoted(argument) + ": 8, 16, 16swap or 32";
        default:
            return "unknown option";
    }
}

std::string ResolveLvgl(const LvglArguments& given, const LvglSurroundings& around,
                        LvglOptions& lvgl) {
    // 0 means that --lvgl was not given, as kVersions yields only 9 or 8. Any other LVGL option is
    // then an error, and lvgl stays untouched.
    if (given.Version == 0) {
        if (!given.Cf.empty()) {
            return "--cf needs --lvgl 9 or 8";
        }
        // Tests whether the option was given, not its value: even "--compress none" is refused
        // without --lvgl 9.
        if (given.StrideAlign || given.Compression) {
            return given.StrideAlign ? "--stride-align needs --lvgl 9"
                                     : "--compress needs --lvgl 9";
        }
        if (given.ColorDepth) {
            return "--color-depth needs --lvgl 8 and --binary";
        }
        return {};
    }
    // Written before the checks below, so after an error lvgl may be partly filled and should not
    // be used.
    lvgl.Version = given.Version;
    if (given.Version == 8 && given.StrideAlign) {
        return "--stride-align needs --lvgl 9";
    }
    if (given.Version == 8 && given.Compression) {
        return "--compress needs --lvgl 9";
    }
    if (given.ColorDepth && (given.Version != 8 || around.HeaderMode)) {
        return "--color-depth needs --lvgl 8 and --binary";
    }
    if (around.PixelOptions) {
        return "--lvgl takes its pixels from --cf: no --format, --mono, --color, --palette, "
               "--style, --words, --invert, --bit-order, --pages or --threshold";
    }
    if (!given.Cf.empty()) {
        lvgl.Cf = LvglCfNamed(given.Cf, given.Version);
        if (!lvgl.Cf) {
            return "--cf " + Quoted(given.Cf.c_str()) + " is no colour format of LVGL " +
                   std::to_string(given.Version) + ": " + LvglCfNames(given.Version);
        }
    }
    // Defaults go in only after the checks above, which need to tell an option left out from one
    // given with its default value.
    lvgl.StrideAlign = given.StrideAlign.value_or(1);
    lvgl.Compression = given.Compression.value_or(LvglCompression::None);
    lvgl.ColorDepth = given.ColorDepth.value_or(LvglColorDepth::Depth16);
    // Without --cf there is no format to test yet, so the checks below do not apply.
    if (!lvgl.Cf) {
        return {};
    }
    const LvglFormat& format = LvglFormatOf(*lvgl.Cf);
    // These formats carry the file's bytes undecoded, so whatever needs pixels is refused. Here
    // the compression's value counts: "--compress none" passes, while rle and lz4 do not.
    if (format.Pixel == LvglPixel::File) {
        if (around.ChangesPicture) {
            return "--cf RAW and RAW_ALPHA take the files' bytes as they are: no --background, "
                   "--frames, --rotate, --flip, --resize or --dither";
        }
        if (around.Preview) {
            return "--preview does not go with --cf RAW or RAW_ALPHA";
        }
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
