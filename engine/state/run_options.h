#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/picture_decoder.h"
#include "state/picture_options.h"
#include "state/pixel_format.h"

namespace kestrin {

// What a front end may set for a run beyond the output type and colour. The
// defaults give the window's run.
struct RunOptions {
    // The output file; empty: named after the first input.
    std::string OutputPathOverride;

    // The name of the header's array. The front end vouches that it is a
    // valid identifier.
    std::string ArrayName = "bitmaps";

    // Where the output file is physically created, given the path it is
    // known by (shown, logged and compared with the inputs). Empty: at that
    // path. An empty result makes the creation fail.
    std::function<std::string(const std::string& outputPath)> CreationPathFor;

    // The moment that the header's CREATED line shows, in seconds since
    // 1970-01-01 00:00:00 UTC, shown in UTC. Empty: the current local time.
    std::optional<std::int64_t> CreatedUtcSeconds;

    // How pixels become bytes. Empty: as the colour caption says, RGB888 for
    // "Color", the grey value otherwise.
    std::optional<PixelFormat> Format;

    // Mono1, Grey2 and Grey4: every stored level flipped.
    bool Invert = false;

    // Pictures of other kinds than the plain 24-bit bitmap. Empty: the run
    // takes plain bitmaps only, as the window does. Otherwise the engine's own
    // decoder of every kind of bitmap is used along with these.
    std::vector<const PictureDecoder*> Decoders;
    bool DecodesPictures = false;

    // Fitting and quantising; only with DecodesPictures.
    PictureOptions Picture;
    LayoutOptions Layout;

    // The header's BITMAP line names a picture after its file name without
    // its extension, not without its last four characters.
    bool NamesWithoutExtension = false;

    // Called after each bitmap's values have been written, with what a
    // display shows for them: R, G, B bytes, top row first (see
    // DisplayedColours). Empty: nothing is called.
    std::function<void(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgb)>
        BitmapWritten;
};

}  // namespace kestrin
