#pragma once

#include <cstdint>
#include <string>

namespace kestrin {

// What a run did with one input, told to the front end once the input is
// done, so that none has to read it out of the log.
struct InputReport {
    std::string Path;  // as the run was given it
    // What the input was: "PNG, 8-bit RGBA", "BMP, 24 bit/pixel", "file";
    // empty where the run never got that far.
    std::string Kind;
    // The picture's size; a file's bytes count as a picture one row high.
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int Frames = 0;  // bitmaps written from it
    // The size its bitmaps were written at, after any fitting.
    std::int64_t ConvertedWidth = 0;
    std::int64_t ConvertedHeight = 0;
    // The format the bytes are in: an LVGL image's colour format as LVGL
    // names it, else the pixel format's name; empty for an LVGL image of the
    // file's own bytes, which has no format of its own.
    std::string Format;
    std::int64_t DataBytes = 0;  // of all its bitmaps, palettes included
    bool Converted = false;
    // Why it was refused: the text of its first error box, or, without one,
    // its last log line before its result. Empty for a converted input.
    std::string Reason;
};

}  // namespace kestrin
