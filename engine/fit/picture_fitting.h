#pragma once

#include <cstdint>
#include <utility>

#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// The size a picture of width x height has after --rotate, --flip and
// --resize, known before any pixel is touched.
std::pair<std::int64_t, std::int64_t> FittedSize(std::int64_t width, std::int64_t height,
                                                 const PictureOptions& options);

// Rotates, mirrors and resizes the picture, in that order.
Picture FitPicture(Picture&& picture, const PictureOptions& options);

}  // namespace kestrin
