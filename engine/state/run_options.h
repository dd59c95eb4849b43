#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "state/block_compressor.h"
#include "state/lvgl_options.h"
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

    // An LVGL image (Lvgl.Version 9 or 8) in place of the header or binary
    // file; LZ4 compression comes from the front end. Empty: --compress lz4
    // cannot be asked for.
    LvglOptions Lvgl;
    const BlockCompressor* Lz4 = nullptr;

    // The header's BITMAP line names a picture after its file name without
    // its extension, not without its last four characters.
    bool NamesWithoutExtension = false;

    // Where the run reads the input known by a path (logged, named in the
    // header, compared with the output): standard input, say, kept in a file.
    // Empty: at that path.
    std::function<std::string(const std::string& inputPath)> ReadingPathFor;

    // The name a picture is given in a header, from its path. Empty: its file
    // name as NamesWithoutExtension says.
    std::function<std::string(const std::string& inputPath)> PictureNameFor;

    // Set by a front end that words refusals for a reader of its own (the
    // command line): the words for a system's error code (see native_file.h).
    // An input that cannot be opened is then refused with the system's
    // reason, an empty one with "file is empty", a bitmap over the size limit
    // with its size and the limit; an output that cannot be created ends the
    // run with an IoError carrying the system's code, in either output type.
    // A plain bitmap that ends too early is passed over as any picture is,
    // and an empty path gets a box of its own. Empty: the window's texts and
    // ways.
    std::function<std::string(int systemCode)> SystemReasonText;

    // Bitmaps as large as pictures may be (kMaxPictureSide on a side,
    // kMaxPicturePixels in all), where the window keeps to its store of
    // 413,000 pixels.
    bool PictureSizedBitmaps = false;

    // Called after each bitmap's values have been written, with what a
    // display shows for them: R, G, B bytes, top row first (see
    // DisplayedColours). Empty: nothing is called.
    std::function<void(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgb)>
        BitmapWritten;
    // The same for an LVGL image, whose pixels may keep alpha: R, G, B, A
    // bytes, straight. Empty: nothing is called.
    std::function<void(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgba)>
        RgbaBitmapWritten;
};

}  // namespace kestrin
