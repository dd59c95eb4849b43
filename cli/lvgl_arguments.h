#pragma once

#include <optional>
#include <string>

#include "state/lvgl_options.h"

namespace kestrin::cli {

// The LVGL image's options as given; resolved once every option is read,
// since --cf's names depend on --lvgl wherever it stands.
struct LvglArguments {
    int Version = 0;
    std::string Cf;  // empty: not given
    std::optional<int> StrideAlign;
    std::optional<LvglCompression> Compression;
    std::optional<LvglColorDepth> ColorDepth;
    bool Premultiply = false;
};

// What the other options say beside them.
struct LvglSurroundings {
    bool HeaderMode = true;
    bool PixelOptions =
        false;  // -f, -m, -c, --style, --words, --invert, --bit-order, --pages, --threshold
    bool ChangesPicture = false;  // --background, --frames, --rotate, --flip, --resize, --dither
    bool Preview = false;
    bool Dither = false;
};

// The options resolved, or the usage error when they do not fit together.
std::string ResolveLvgl(const LvglArguments& given, const LvglSurroundings& around,
                        LvglOptions& lvgl);

}  // namespace kestrin::cli
