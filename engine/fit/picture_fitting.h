#pragma once

#include <cstdint>
#include <utility>

#include "fit/resize.h"
#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// The size a picture of width x height has after --rotate, --flip and
// --resize, known before any pixel is touched.
std::pair<std::int64_t, std::int64_t> FittedSize(std::int64_t width, std::int64_t height,
                                                 const PictureOptions& options);

// How the turned picture of width x height is resized: the size it is
// scaled to and the part of that which is kept, where. Empty (ScaledWidth
// 0) without --resize.
ResizeWindow ResizeWindowFor(std::int64_t width, std::int64_t height,
                             const PictureOptions& options);

// Rotates, mirrors and resizes the picture, in that order. `ownColours`:
// its partly transparent pixels are not laid over the background yet, and
// their colours count by their alpha in a resize.
Picture FitPicture(Picture&& picture, const PictureOptions& options, bool ownColours);

}  // namespace kestrin
