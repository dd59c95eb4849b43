#pragma once

#include "state/picture.h"

namespace kestrin::cli {

// Turns or mirrors a decoded picture in place as an EXIF orientation says
// (2 to 8; 1 and anything else leave it), so that it comes out the way a
// viewer shows it.
void ApplyOrientation(Picture& picture, int orientation);

}  // namespace kestrin::cli
