/*
 * Decodes a JPEG into RGBA with TurboJPEG, after the segments have been read separately for size,
 * sampling and orientation. The checks on that header come before the pixel buffer is allocated.
 * The decoded picture is then turned upright and handed to the sink once, as frame 1; a failure
 * returns its reason and the sink is not called.
 */
#include "jpeg_decoder.h"

#include <turbojpeg.h>

#include <memory>

#include "jpeg_markers.h"
#include "orientation.h"

namespace kestrin::cli {

namespace {

struct HandleDestroy {
    void operator()(void* handle) const { tjDestroy(handle); }
};
using Handle = std::unique_ptr<void, HandleDestroy>;

std::string Sampling(const JpegFrameHeader& header) {
    if (header.Components == 1) {
        return "grey";
    }
    // The names below assume that the other components are sampled 1 x 1; otherwise the first
    // component's factors alone do not give the ratio.
    if (!header.ChromaFull) {
        return "colour, uncommon sampling";
    }
    // Puts the two factors side by side as decimal digits: 2 across and 1 down make 21, which is
    // 4:2:2.
    switch (header.LumaHorizontal * 10 + header.LumaVertical) {
        case 11:
            return "colour 4:4:4";
        case 21:
            return "colour 4:2:2";
        case 22:
            return "colour 4:2:0";
        case 12:
            return "colour 4:4:0";
        case 41:
            return "colour 4:1:1";
        default:
            return "colour " + std::to_string(header.LumaHorizontal) + "x" +
                   std::to_string(header.LumaVertical) + " sampling";
    }
}

std::string Describe(const JpegFrameHeader& header) {
    std::string text = "JPEG, " + std::to_string(header.Precision) + "-bit " + Sampling(header);
    if (header.Progressive) {
        text += ", progressive";
    }
    if (header.Orientation != 1) {
        text += ", EXIF orientation " + std::to_string(header.Orientation);
    }
    return text;
}

class TurboJpegDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
    }

    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest&,
                       std::string& description, const FrameSink& sink) const override {
        const Handle handle(tjInitDecompress());
        if (!handle) {
            return tjGetErrorStr2(nullptr);
        }
        const auto size = static_cast<unsigned long>(file.size());
        const std::optional<JpegFrameHeader> header = ReadJpegFrameHeader(file);
        if (!header) {
            // The library names what is wrong with the segments.
            int width = 0, height = 0, sampling = 0, colours = 0;
            // Called for its error text; the values it fills in are not used.
            if (tjDecompressHeader3(handle.get(), file.data(), size, &width, &height, &sampling,
                                    &colours) != 0) {
                return tjGetErrorStr2(handle.get());
            }
            return "JPEG without a frame header before its first scan";
        }
        // Told from the component count alone, before any pixel memory is taken.
        if (header->Components == 4) {
            return "JPEG in CMYK/YCCK colours is not supported";
        }
        std::string refusal = PictureSizeRefusal(header->Width, header->Height);
        if (!refusal.empty()) {
            return refusal;
        }
        Picture picture;
        picture.Width = static_cast<std::int32_t>(header->Width);
        picture.Height = static_cast<std::int32_t>(header->Height);
        // Four bytes a pixel: 1920 x 1080 takes 8,294,400 bytes. The pitch of 0 passed below tells
        // the library that rows follow each other without padding, which matches this size.
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        // Accurate DCT and fancy upsampling are the library's defaults, as
        // in other programs built on libjpeg; a warning (a file cut short,
        // corrupt data) would leave grey-filled garbage, so it refuses.
        if (tjDecompress2(handle.get(), file.data(), size, picture.Rgba.data(), picture.Width, 0,
                          picture.Height, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
            return tjGetErrorStr2(handle.get());
        }
        // Comes after decoding because the library writes pixels as stored; orientations 5 to 8
        // also swap the picture's width and height, so the sink sees the turned size.
        ApplyOrientation(picture, header->Orientation);
        description = Describe(*header);
        sink(picture, 1);
        return {};
    }
};

}  // namespace

const PictureDecoder& JpegDecoder() {
    static const TurboJpegDecoder decoder;
    return decoder;
}

}  // namespace kestrin::cli
