#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "state/lvgl_options.h"
#include "write/lvgl_formats.h"
#include "write/lvgl_layout.h"

namespace kestrin {

// One picture of an LVGL image, packed: what its descriptor or .bin file holds.
struct LvglPicture {
    const LvglFormat* Format = nullptr;
    std::string Name;  // the descriptor's; its pixels are NAME_map
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    std::int64_t Stride = 0;
    std::uint16_t Flags = 0;
    // The bytes after the header: one layout, or in an LVGL 8 C file one for
    // each LV_COLOR_DEPTH of the true colour formats.
    struct Layout {
        LvglColorDepth Depth = LvglColorDepth::Depth16;
        std::vector<std::uint8_t> Bytes;
        std::vector<LvglLines> Lines;
    };
    std::vector<Layout> Layouts;
};

// The lines a C file starts with: LVGL's header where the build finds it,
// and the attributes a port may leave undefined.
void WriteLvglPrologue(OutputFile& output);

// The picture's array and descriptor, for LVGL 9 or 8.
void WriteLvglDescriptor(OutputFile& output, int version, const LvglPicture& picture);

}  // namespace kestrin
