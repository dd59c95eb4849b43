#pragma once

#include <cstddef>
#include <cstdint>

#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// A picture as --rotate and --flip show it, read in place: a source may be
// 64 megapixels, and a turned copy of it would double the memory a run
// takes. Pixel (x, y) of the view starts at byte Origin + x·ColumnStep +
// y·RowStep of the source's RGBA bytes.
struct OrientedView {
    const std::uint8_t* Origin = nullptr;
    std::ptrdiff_t ColumnStep = 4;
    std::ptrdiff_t RowStep = 0;
    std::int64_t Width = 0;
    std::int64_t Height = 0;

    const std::uint8_t* At(std::int64_t x, std::int64_t y) const {
        return Origin + x * ColumnStep + y * RowStep;
    }
};

// The view of `picture` turned clockwise by options.RotateDegrees, then
// mirrored as options.FlipHorizontal and FlipVertical say.
OrientedView OrientedViewOf(const Picture& picture, const PictureOptions& options);

}  // namespace kestrin
