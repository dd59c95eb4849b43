#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "state/picture.h"

namespace kestrin {

// What a run asks of a decoder beyond the pixels.
struct DecodeRequest {
    // Every frame of an animation, not only the first.
    bool AllFrames = false;
};

// Hands one decoded frame (k from 1) to the run. The picture may be moved from.
using FrameSink = std::function<void(Picture& frame, int frameNumber)>;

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
};

}  // namespace kestrin
