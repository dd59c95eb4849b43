/*
 * Works out how large a rotated and resized picture comes out, then produces its pixels.
 * FitPicture reads the source through an oriented view, takes the output size from FittedSize and
 * the placement from ResizeWindowFor, and either copies pixel by pixel or hands view, window and
 * rule to Resize. Both size functions derive a missing side with the same KeptAspect call, so a
 * change to that step in one must be made in the other, or window and buffer disagree.
 */
#include "fit/picture_fitting.h"

#include <algorithm>

#include "fit/background.h"
#include "fit/oriented_view.h"
#include "fit/resize.h"

namespace kestrin {

namespace {

// The other side of a picture of `side` x `other` scaled so that `side`
// becomes `to`, rounded half up, at least `least`.
std::int64_t KeptAspect(std::int64_t side, std::int64_t other, std::int64_t to,
                        std::int64_t least) {
    // Adding half the divisor first rounds half up in integers: 100 x 33 scaled to a width of 50
    // gives (3300 + 100) / 200 = 17 for an exact 16.5. `side` must not be 0.
    return std::max(least, (2 * other * to + side) / (2 * side));
}

}  // namespace

ResizeWindow ResizeWindowFor(std::int64_t width, std::int64_t height,
                             const PictureOptions& options) {
    ResizeWindow window;
    std::int64_t W = options.ResizeWidth;
    std::int64_t H = options.ResizeHeight;
    if (W == 0 && H == 0) {
        return window;
    }
    std::int64_t scaledW = W;
    std::int64_t scaledH = H;
    if (W == 0) {
        scaledW = W = KeptAspect(height, width, H, 1);
    } else if (H == 0) {
        scaledH = H = KeptAspect(width, height, W, 1);
    } else if (options.ResizeFit == Fit::Contain) {
        // Compares the proportions by cross-multiplying, with no division to lose precision: 200 x
        // 100 into 50 x 50 compares 10000 with 5000, so the width is the limit and scaledH becomes
        // 25.
        if (width * H <= height * W) {
            scaledW = KeptAspect(height, width, H, 1);
        } else {
            scaledH = KeptAspect(width, height, W, 1);
        }
    } else if (options.ResizeFit == Fit::Cover) {
        // The test is turned round, so the overlong side overhangs: 200 x 100 over 50 x 50 scales
        // to 100 x 50, and Left becomes 25.
        if (width * H >= height * W) {
            scaledW = KeptAspect(height, width, H, W);
        } else {
            scaledH = KeptAspect(width, height, W, H);
        }
    }
    window.ScaledWidth = scaledW;
    window.ScaledHeight = scaledH;
    // Contain places the whole scaled picture on the display; cover keeps the
    // display's part of it; otherwise both are the same size.
    const std::int64_t columns = std::min(scaledW, W);
    const std::int64_t rows = std::min(scaledH, H);
    window.Left = (scaledW - columns) / 2;
    window.Top = (scaledH - rows) / 2;
    window.Columns = static_cast<std::int32_t>(columns);
    window.Rows = static_cast<std::int32_t>(rows);
    // An odd remainder goes to the right or bottom: 25 rows on a display of 50 start at row 12 and
    // leave 13 below.
    window.IntoX = static_cast<std::int32_t>((W - columns) / 2);
    window.IntoY = static_cast<std::int32_t>((H - rows) / 2);
    return window;
}

std::pair<std::int64_t, std::int64_t> FittedSize(std::int64_t width, std::int64_t height,
                                                 const PictureOptions& options) {
    const bool turned = options.RotateDegrees == 90 || options.RotateDegrees == 270;
    if (turned) {
        std::swap(width, height);
    }
    if (width <= 0 || height <= 0 || (options.ResizeWidth == 0 && options.ResizeHeight == 0)) {
        return {width, height};
    }
    const std::int64_t W = options.ResizeWidth;
    const std::int64_t H = options.ResizeHeight;
    if (W == 0) {
        return {KeptAspect(height, width, H, 1), H};
    }
    if (H == 0) {
        return {W, KeptAspect(width, height, W, 1)};
    }
    return {W, H};
}

Picture FitPicture(Picture&& picture, const PictureOptions& options, bool ownColours) {
    if (!options.ChangesGeometry() || picture.PixelCount() == 0) {
        return std::move(picture);
    }
    const OrientedView view = OrientedViewOf(picture, options);
    // FittedSize swaps the sides itself and so takes the stored size, while ResizeWindowFor below
    // takes the view's.
    const auto [width, height] = FittedSize(picture.Width, picture.Height, options);
    Picture fitted;
    fitted.Width = static_cast<std::int32_t>(width);
    fitted.Height = static_cast<std::int32_t>(height);
    fitted.HasAlpha = picture.HasAlpha;
    fitted.Rgba.resize(std::size_t(width) * std::size_t(height) * 4);
    ResizeWindow window = ResizeWindowFor(view.Width, view.Height, options);
    if (window.ScaledWidth == 0) {
        for (std::int32_t y = 0; y < fitted.Height; ++y) {
            std::uint8_t* out = fitted.Row(y);
            for (std::int32_t x = 0; x < fitted.Width; ++x, out += 4) {
                std::copy_n(view.At(x, y), 4, out);
            }
        }
        return fitted;
    }
    // The margins around a contained picture are filled before Resize writes its part, and they
    // make the result carry alpha even when the source had none.
    if (window.Columns < fitted.Width || window.Rows < fitted.Height) {
        FillWithClearBackground(fitted.Rgba.data(), fitted.Rgba.size() / 4, options.Background);
        fitted.HasAlpha = true;
    }
    // The rule gets the source's HasAlpha, since the fitted picture's may just have been set for
    // the margins alone.
    const ResizeRule rule =
        ResizeRuleFor(options, view.Width, view.Height, window, picture.HasAlpha, ownColours);
    Resize(view, window, rule, fitted);
    return fitted;
}

}  // namespace kestrin
