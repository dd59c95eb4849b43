/*
 * Turns a rotation and two flips into a start byte and two signed steps over the source's RGBA
 * bytes, copying no pixel. The rotation sets corner, steps and size first; the flips then act on
 * the turned view. The result points into the picture's own buffer, which must outlive it.
 */
#include "fit/oriented_view.h"

namespace kestrin {

OrientedView OrientedViewOf(const Picture& picture, const PictureOptions& options) {
    const std::int64_t width = picture.Width;
    const std::int64_t height = picture.Height;
    const std::ptrdiff_t down = static_cast<std::ptrdiff_t>(width) * 4;
    OrientedView view;
    view.Origin = picture.Rgba.data();
    // Where the view's top left pixel lies in the source, and which source
    // steps its right and down are.
    std::int64_t originX = 0;
    std::int64_t originY = 0;
    switch (options.RotateDegrees) {
        case 90:
            // For a 3 x 2 source the view starts at byte 12 and steps -12 right and 4 down, so its
            // top row reads the left column bottom up.
            originY = height - 1;
            view.ColumnStep = -down;
            view.RowStep = 4;
            break;
        case 180:
            originX = width - 1;
            originY = height - 1;
            view.ColumnStep = -4;
            view.RowStep = -down;
            break;
        case 270:
            originX = width - 1;
            view.ColumnStep = down;
            view.RowStep = -4;
            break;
        default:
            view.ColumnStep = 4;
            view.RowStep = down;
            break;
    }
    const bool turned = options.RotateDegrees == 90 || options.RotateDegrees == 270;
    view.Width = turned ? height : width;
    view.Height = turned ? width : height;
    // Without bytes there is nothing to offset into, so Origin stays at data().
    if (picture.Rgba.empty()) {
        return view;
    }
    view.Origin += originX * 4 + originY * down;
    if (options.FlipHorizontal) {
        // Uses the old step to reach the turned view's last column, so it must come before the
        // sign change.
        view.Origin += (view.Width - 1) * view.ColumnStep;
        view.ColumnStep = -view.ColumnStep;
    }
    if (options.FlipVertical) {
        view.Origin += (view.Height - 1) * view.RowStep;
        view.RowStep = -view.RowStep;
    }
    return view;
}

}  // namespace kestrin
