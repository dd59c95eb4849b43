// Fitting a picture as its rows come gives the bytes of fitting the whole
// picture: every turn and mirror, every fit and filter in linear light and on
// the stored values, colours by alpha or alike, every EXIF orientation of the
// decoded rows, down- and upscaling, on sides that share no factor with the
// display's.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "fit/picture_fitting.h"
#include "fit/row_fitting.h"

namespace kestrin::testing {
namespace {

// Seeding the generator with a fixed number gives the same bytes on each run, so a mismatch can be
// reproduced. Alpha is as random as the colours, which makes weighting by alpha matter at nearly
// every pixel.
Picture Noise(std::int32_t width, std::int32_t height, unsigned seed) {
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    picture.HasAlpha = true;
    picture.Rgba.resize(std::size_t(width) * height * 4);
    std::mt19937 random(seed);
    for (std::uint8_t& byte : picture.Rgba) {
        // The cast keeps the low 8 bits of each 32-bit draw.
        byte = static_cast<std::uint8_t>(random());
    }
    return picture;
}

// The picture a viewer shows of decoded rows with an EXIF orientation, read
// straight from the tag's definition: where each shown pixel's 0th row and
// 0th column lie.
Picture Shown(const Picture& decoded, int orientation) {
    // Orientations 5 to 8 swap the sides: 37 x 23 decoded is shown as 23 x 37. The byte count
    // stays the same, so the decoded size serves for both.
    const bool sideways = orientation >= 5;
    const std::int32_t w = decoded.Width;
    const std::int32_t h = decoded.Height;
    Picture shown;
    shown.Width = sideways ? h : w;
    shown.Height = sideways ? w : h;
    shown.HasAlpha = decoded.HasAlpha;
    shown.Rgba.resize(decoded.Rgba.size());
    // Walks the shown pixels and looks up the decoded one for each, so every shown pixel is
    // written exactly once. Orientation 1 falls to the default and copies straight across.
    for (std::int32_t y = 0; y < shown.Height; ++y) {
        for (std::int32_t x = 0; x < shown.Width; ++x) {
            std::int32_t sx = x;
            std::int32_t sy = y;
            switch (orientation) {
                case 2:
                    sx = w - 1 - x;
                    break;
                case 3:
                    sx = w - 1 - x;
                    sy = h - 1 - y;
                    break;
                case 4:
                    sy = h - 1 - y;
                    break;
                case 5:
                    sx = y;
                    sy = x;
                    break;
                // For 37 x 23 decoded, shown (0, 0) comes from column 0, row 22, and shown (22, 0)
                // from column 0, row 0: the decoded top left corner ends at the top right, a
                // quarter turn clockwise.
                case 6:
                    sx = y;
                    sy = h - 1 - x;
                    break;
                case 7:
                    sx = w - 1 - y;
                    sy = h - 1 - x;
                    break;
                // The opposite quarter turn: for 37 x 23 decoded, shown (0, 0) comes from column
                // 36, row 0.
                case 8:
                    sx = w - 1 - y;
                    sy = x;
                    break;
                default:
                    break;
            }
            std::memcpy(shown.Row(y) + 4 * x, decoded.Row(sy) + 4 * sx, 4);
        }
    }
    return shown;
}

// The fitter gets the sides and rows as decoded, together with the orientation, so it has to do
// the turning itself; FitPicture is instead handed a picture that Shown has already turned.
Picture ByRows(const Picture& decoded, int orientation, const PictureOptions& options,
               bool ownColours = false) {
    RowFitter fitter(decoded.Width, decoded.Height, orientation, decoded.HasAlpha, ownColours,
                     options);
    // One buffer carries all the rows, each overwriting the last. A fitter that kept the pointer
    // instead of using the bytes during the call would see later rows and fail the comparison.
    std::vector<std::uint8_t> row(std::size_t(decoded.Width) * 4);
    for (std::int32_t y = 0; y < decoded.Height; ++y) {
        std::memcpy(row.data(), decoded.Row(y), row.size());
        fitter.Row(row.data());
    }
    // Asked for only after all decoded rows have gone in, top to bottom.
    return fitter.Finish();
}

struct Geometry {
    int rotate;
    bool flipH;
    bool flipV;
    std::int32_t width;
    std::int32_t height;
    Fit fit;
    ResizeFilter filter;
    // Last and defaulted, so entries that resize on the stored values can leave it out.
    bool gamma = false;
};

using F = ResizeFilter;

const Geometry kGeometries[] = {
    {0, false, false, 0, 0, Fit::Contain, F::Box},
    {90, false, false, 0, 0, Fit::Contain, F::Box},
    {270, true, true, 0, 0, Fit::Contain, F::Box},
    {0, false, false, 16, 9, Fit::Contain, F::Box},
    {90, false, false, 16, 9, Fit::Contain, F::Box, true},
    {180, true, false, 16, 9, Fit::Cover, F::BoxUnlessEnlarged},
    {270, false, true, 7, 0, Fit::Contain, F::Box, true},
    {90, true, true, 0, 11, Fit::Contain, F::Nearest},
    {0, false, true, 13, 13, Fit::Stretch, F::Nearest},
    {270, true, false, 9, 16, Fit::Cover, F::Nearest},
    {90, false, false, 5, 4, Fit::Cover, F::Nearest},
    {0, false, false, 11, 7, Fit::Stretch, F::Triangle},
    {90, true, false, 7, 0, Fit::Contain, F::Lanczos3},
    {270, false, true, 0, 5, Fit::Contain, F::Lanczos3, true},
    {180, false, false, 16, 9, Fit::Cover, F::Triangle, true},
    // Larger than the picture, and far larger than a cover keeps.
    {0, false, false, 101, 67, Fit::Contain, F::BoxUnlessEnlarged},
    {90, true, false, 97, 120, Fit::Cover, F::Box},
    {270, false, false, 80, 3, Fit::Cover, F::Box, true},
    {180, false, true, 90, 90, Fit::Stretch, F::Nearest},
    {90, false, false, 101, 67, Fit::Cover, F::Lanczos3},
    {0, true, false, 80, 3, Fit::Cover, F::Triangle},
    {270, false, true, 61, 61, Fit::Stretch, F::Lanczos3, true},
};

TEST(RowFitting, GivesTheBytesOfFittingTheWholePicture) {
    // A wide picture, a narrow tall one and a single pixel. Unturned, 5 x 61 stretched to 11 x 7
    // is enlarged across and reduced down at once. With 8 orientations, 22 geometries and both
    // colour modes, each size makes 352 comparisons.
    for (const auto& [width, height] : {std::pair{37, 23}, std::pair{5, 61}, std::pair{1, 1}}) {
        // The seed differs by size: 4870 for 37 x 23, 716 for 5 x 61, 132 for 1 x 1.
        const Picture decoded = Noise(width, height, unsigned(width * 131 + height));
        for (int orientation = 1; orientation <= 8; ++orientation) {
            const Picture shown = Shown(decoded, orientation);
            for (const Geometry& g : kGeometries) {
                PictureOptions options;
                options.RotateDegrees = g.rotate;
                options.FlipHorizontal = g.flipH;
                options.FlipVertical = g.flipV;
                options.ResizeWidth = g.width;
                options.ResizeHeight = g.height;
                options.ResizeFit = g.fit;
                options.Filter = g.filter;
                options.GammaResize = g.gamma;
                options.Background = 0x336699;
                for (const bool ownColours : {false, true}) {
                    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) +
                                 " orientation " + std::to_string(orientation) + " rotate " +
                                 std::to_string(g.rotate) + " resize " + std::to_string(g.width) +
                                 "x" + std::to_string(g.height) + " fit " +
                                 std::to_string(int(g.fit)) + " filter " +
                                 std::to_string(int(g.filter)) + (g.gamma ? " gamma" : "") +
                                 (ownColours ? " own colours" : ""));
                    // FitPicture is given a picture to consume, while the shown one must survive
                    // for the remaining geometries, hence the copy.
                    Picture whole = shown;
                    const Picture expected = FitPicture(std::move(whole), options, ownColours);
                    const Picture rows = ByRows(decoded, orientation, options, ownColours);
                    // Sizes come before bytes, and a failed ASSERT ends the whole test, so the
                    // trace names the first combination that differs.
                    ASSERT_EQ(rows.Width, expected.Width);
                    ASSERT_EQ(rows.Height, expected.Height);
                    EXPECT_EQ(rows.HasAlpha, expected.HasAlpha);
                    // Compared as a single truth value, so a failure doesn't print pixel data.
                    ASSERT_TRUE(rows.Rgba == expected.Rgba);
                }
            }
        }
    }
}

// A 12-megapixel photo turned by a quarter to a 320 x 240 display: the sums
// go into the fitted picture's columns, with the same bytes, by each filter
// that sums (in linear light, and box on the stored values).
TEST(RowFitting, APhotoTurnedToADisplay) {
    // 48,000,000 bytes of noise, made once and shared by all the combinations below.
    const Picture decoded = Noise(4000, 3000, 12);
    for (const auto& [filter, gamma] :
         {std::pair{F::Box, false}, std::pair{F::Box, true}, std::pair{F::Lanczos3, false}}) {
        // Orientation 1 leaves only the 90 degree turn, so decoded rows become columns: 3000 x
        // 4000 covers 320 x 240 at about 320 x 427 and is cropped. Orientation 6 adds a second
        // quarter turn, so rows lie along rows again, and 4000 x 3000 scales to exactly 320 x 240.
        for (const int orientation : {1, 6}) {
            SCOPED_TRACE("filter " + std::to_string(int(filter)) + (gamma ? " gamma" : "") +
                         " orientation " + std::to_string(orientation));
            PictureOptions options;
            options.RotateDegrees = 90;
            options.ResizeWidth = 320;
            options.ResizeHeight = 240;
            options.ResizeFit = Fit::Cover;
            options.Filter = filter;
            options.GammaResize = gamma;
            // Used for one fit only, so it is moved without the copy the test above needs.
            Picture whole = Shown(decoded, orientation);
            const Picture expected = FitPicture(std::move(whole), options, true);
            const Picture rows = ByRows(decoded, orientation, options, true);
            // Checked against the literal display size, since comparing the two results alone
            // would miss a wrong size they shared.
            ASSERT_EQ(rows.Width, 320);
            ASSERT_EQ(rows.Height, 240);
            EXPECT_TRUE(rows.Rgba == expected.Rgba);
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
