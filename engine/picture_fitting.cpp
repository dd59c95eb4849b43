/*
 * Gives a picture's size after rotation: a quarter turn swaps the sides, so 640 by 480 at 90 or
 * 270 degrees becomes 480 by 640.
 */
#include "picture_fitting.h"

namespace kestrin {

std::pair<std::int64_t, std::int64_t> FittedSize(std::int64_t width, std::int64_t height,
                                                 const PictureOptions& options) {
    if (options.RotateDegrees == 90 || options.RotateDegrees == 270) {
        return {height, width};
    }
    return {width, height};
}

Picture FitPicture(Picture&& picture, const PictureOptions&) {
    return std::move(picture);
}

}  // namespace kestrin
