#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/input_file.h"
#include "state/picture.h"

namespace kestrin {

// What a run asks of a decoder beyond the pixels.
struct DecodeRequest {
    // Every frame of an animation, not only the first.
    bool AllFrames = false;
    // The file's own palette and indices beside the pixels (Picture's
    // OwnPalette), where the format has them and KeepsPalettes says so.
    bool KeepPalette = false;
};

// Hands one decoded frame (k from 1) to the run. The picture may be moved from.
using FrameSink = std::function<void(Picture& frame, int frameNumber)>;

// A picture's shape, known from its header before any pixel is decoded.
struct RowPictureShape {
    std::int32_t Width = 0;  // of the rows as they are decoded
    std::int32_t Height = 0;
    bool HasAlpha = false;
    // How the decoded rows become the picture a viewer shows, as an EXIF
    // orientation says (1 as they are, 2 to 8 mirrored or turned): a
    // bottom-up bitmap is 4, a JPEG's own tag any of them.
    int Orientation = 1;
};

// Takes a picture a row at a time, so that a decoder need not hold a picture
// that is far larger than what it becomes.
class PictureRowSink {
  public:
    virtual ~PictureRowSink() = default;
    // Before the first row. False: the picture is not wanted (the sink has
    // said why); the decoder stops and returns no refusal of its own.
    virtual bool Begin(const RowPictureShape& shape, const std::string& description) = 0;
    // The next decoded row, Width pixels of R, G, B and alpha, in the order
    // the rows are decoded. The sink may change the bytes.
    virtual void Row(std::uint8_t* rgba) = 0;
    // Where the next row may be decoded so that it need not be copied (a
    // picture kept as it is decoded), or nullptr: into the decoder's own row.
    virtual std::uint8_t* RowInPlace() { return nullptr; }
};

// One picture format. The engine brings its own bitmap decoder; a front end
// may add decoders of its own (the command line brings PNG, JPEG and GIF
// through well-kept libraries), so that the engine needs none of them.
class PictureDecoder {
  public:
    virtual ~PictureDecoder() = default;

    // Whether the file's first bytes are this format's signature. `head`
    // holds up to 64 bytes, fewer when the file is shorter.
    virtual bool Recognises(std::span<const std::uint8_t> head) const = 0;

    // Decodes the whole file and hands its frame (or, when asked, every frame)
    // to `sink`. Returns an empty text on success, else the reason the file is
    // refused; no frame is handed on then. `description` receives a short text
    // naming the format and its depth for the log ("PNG, 8-bit RGBA").
    virtual std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest& request,
                               std::string& description, const FrameSink& sink) const = 0;

    // Whether DecodeRows is there: the first frame handed on a row at a
    // time, so that a run need not hold the whole picture.
    virtual bool DecodesRows() const { return false; }

    // Decodes the first frame of the open input, read from its start, and
    // hands it to `rows`. Returns an empty text on success, else the reason
    // the file is refused; rows may have been handed on before the file
    // turns out damaged.
    virtual std::string DecodeRows(InputFile& input, PictureRowSink& rows) const {
        (void)input;
        (void)rows;
        return "rows are not decoded one by one";
    }

    // How many frames Decode would hand on with AllFrames, read without
    // decoding pixels; 1 for formats without animation, 0 when the file is
    // damaged before its first frame.
    virtual int CountFrames(std::span<const std::uint8_t> file) const {
        (void)file;
        return 1;
    }

    // Whether the format holds animations, whose frames are named by number
    // when every frame is asked for.
    virtual bool HasFrames() const { return false; }

    // Whether Decode gives a file's own palette when asked (KeepPalette).
    virtual bool KeepsPalettes() const { return false; }
};

}  // namespace kestrin
