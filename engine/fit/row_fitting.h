#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "fit/box_taps.h"
#include "fit/filter_taps.h"
#include "fit/line_resizer.h"
#include "fit/resize.h"
#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// Where pixel (x, y) of a view lies in the decoded rows: at column
// OriginX + x·ColumnX + y·RowX of row OriginY + x·ColumnY + y·RowY. One of
// ColumnY and RowY is 0: a decoded row is a row of the view or a column.
struct ViewAxes {
    std::int64_t OriginX = 0;
    std::int64_t OriginY = 0;
    std::int64_t ColumnX = 1;
    std::int64_t ColumnY = 0;
    std::int64_t RowX = 0;
    std::int64_t RowY = 1;
};

// The view that --rotate and --flip make of decoded rows of width x height,
// which an EXIF orientation (1 to 8) first turns into the picture a viewer
// shows. `viewWidth` and `viewHeight` receive the view's size.
ViewAxes AxesOf(std::int64_t width, std::int64_t height, int orientation,
                const PictureOptions& options, std::int64_t& viewWidth, std::int64_t& viewHeight);

// FitPicture for a picture that comes a row at a time: the same bytes, with
// memory for the fitted picture and a few rows of sums, not for the picture.
// A picture turned by a quarter gives its rows as the view's columns, whose
// sums go into the fitted picture's columns.
class RowFitter {
  public:
    // Rows of width x height in decoding order, shown turned as
    // `orientation` says; `hasAlpha` and `ownColours` as FitPicture takes them.
    RowFitter(std::int32_t width, std::int32_t height, int orientation, bool hasAlpha,
              bool ownColours, const PictureOptions& options);

    // The next decoded row, Width pixels of RGBA.
    void Row(const std::uint8_t* rgba);

    // Where the next decoded row goes unchanged, when it does (no resize,
    // no turn, no mirror across): there it may be decoded. Else nullptr.
    std::uint8_t* NextRowInPlace();

    // The fitted picture, once every row has come.
    Picture Finish() { return std::move(fitted_); }

  private:
    enum class Mode { Copy, Nearest, Box, Lines };

    static Takers NearestTakersOf(const std::vector<std::int64_t>& lineOf, std::int64_t viewLines);

    void CopyRow(const std::uint8_t* rgba, std::int64_t line);
    void NearestRow(const std::uint8_t* rgba, std::int64_t line);
    void BoxRow(const std::uint8_t* rgba, std::int64_t line);
    void FinishLine(std::int32_t line);

    ViewAxes axes_;
    bool turned_ = false;  // decoded rows are the view's columns
    std::int64_t viewWidth_ = 0;
    std::int64_t viewHeight_ = 0;
    std::int64_t decodedRow_ = 0;
    Mode mode_ = Mode::Copy;
    ResizeWindow window_;
    Picture fitted_;

    // Nearest: the view column and row under each kept column and row.
    std::vector<std::int64_t> columnOf_;
    std::vector<std::int64_t> rowOf_;
    // Box on the stored values: the taps across and down the view, and for
    // each decoded line which kept lines take it.
    Taps across_;
    Taps down_;
    Takers takers_;
    std::vector<std::int32_t> sums_;
    // Kept lines whose sums are being gathered: started when their first
    // view line comes, written out and freed when their last has.
    std::vector<std::vector<std::int64_t>> totals_;
    std::vector<std::int32_t> missing_;
    std::vector<std::vector<std::int64_t>> spare_;
    // Every other filter, and box in linear light.
    std::optional<LineResizer> lines_;
};

}  // namespace kestrin
