#include "jpeg_decoder.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

#ifdef KESTRIN_HAVE_LIBJPEG
#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>
#endif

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

#ifdef KESTRIN_HAVE_LIBJPEG
// TurboJPEG's whole-picture call, a scanline at a time through libjpeg's own
// interface (the same library, the same defaults: accurate DCT, fancy
// upsampling), refusing at the first warning as TJFLAG_STOPONWARNING does
// and with the library's own words.
struct StoppingErrors {
    jpeg_error_mgr Manager{};
    std::jmp_buf Jump{};
    char Message[JMSG_LENGTH_MAX] = {};
};

[[noreturn]] void StopWithMessage(j_common_ptr info) {
    auto* errors = reinterpret_cast<StoppingErrors*>(info->err);
    (*info->err->format_message)(info, errors->Message);
    std::longjmp(errors->Jump, 1);
}

void StopOnWarning(j_common_ptr info, int level) {
    if (level < 0) {
        StopWithMessage(info);
    }
}

// Empty, or the library's reason. No object with a destructor lives in
// this frame across the library's calls, which may jump back to the start.
std::string DecodeScanlines(std::span<const std::uint8_t> file, std::uint8_t* row,
                            PictureRowSink& rows) {
    jpeg_decompress_struct info{};
    StoppingErrors errors;
    info.err = jpeg_std_error(&errors.Manager);
    errors.Manager.error_exit = StopWithMessage;
    errors.Manager.emit_message = StopOnWarning;
    if (setjmp(errors.Jump) != 0) {
        jpeg_destroy_decompress(&info);
        return errors.Message;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    while (info.output_scanline < info.output_height) {
        JSAMPROW at = rows.RowInPlace();
        if (at == nullptr) {
            at = row;
        }
        jpeg_read_scanlines(&info, &at, 1);
        rows.Row(at);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return {};
}
#endif

// The frame header, or why the file has none this decoder takes.
std::string ReadHeader(void* handle, std::span<const std::uint8_t> file,
                       std::optional<JpegFrameHeader>& header) {
    header = ReadJpegFrameHeader(file);
    if (!header) {
        // The library names what is wrong with the segments.
        int width = 0, height = 0, sampling = 0, colours = 0;
        if (tjDecompressHeader3(handle, file.data(), static_cast<unsigned long>(file.size()),
                                &width, &height, &sampling, &colours) != 0) {
            return tjGetErrorStr2(handle);
        }
        return "JPEG without a frame header before its first scan";
    }
    if (header->Components == 4) {
        return "JPEG in CMYK/YCCK colours is not supported";
    }
    return {};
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
        std::optional<JpegFrameHeader> header;
        if (std::string refusal = ReadHeader(handle.get(), file, header); !refusal.empty()) {
            return refusal;
        }
        std::string refusal = PictureSizeRefusal(header->Width, header->Height);
        if (refusal.empty()) {
            refusal = HeldPictureRefusal("JPEG", header->Width, header->Height);
        }
        if (!refusal.empty()) {
            return refusal;
        }
        Picture picture;
        picture.Width = static_cast<std::int32_t>(header->Width);
        picture.Height = static_cast<std::int32_t>(header->Height);
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        // Accurate DCT and fancy upsampling are the library's defaults, as
        // in other programs built on libjpeg; a warning (a file cut short,
        // corrupt data) would leave grey-filled garbage, so it refuses.
        if (tjDecompress2(handle.get(), file.data(), size, picture.Rgba.data(), picture.Width, 0,
                          picture.Height, TJPF_RGBA, TJFLAG_STOPONWARNING) != 0) {
            return tjGetErrorStr2(handle.get());
        }
        ApplyOrientation(picture, header->Orientation);
        description = Describe(*header);
        sink(picture, 1);
        return {};
    }

    bool DecodesRows() const override { return true; }

    // A JPEG is decoded a row at a time, and its EXIF orientation left to the
    // fitting, so that only the file and the fitted picture are held (and a
    // progressive one's coefficients); without libjpeg's interface it is
    // decoded whole.
    std::string DecodeRows(InputFile& input, PictureRowSink& rows) const override {
        std::vector<std::uint8_t> file;
        if (!input.ReadRest(file, kMostPictureFileBytes)) {
            return kFileTooLargeToDecode;
        }
        const Handle handle(tjInitDecompress());
        if (!handle) {
            return tjGetErrorStr2(nullptr);
        }
        std::optional<JpegFrameHeader> header;
        if (std::string refusal = ReadHeader(handle.get(), file, header); !refusal.empty()) {
            return refusal;
        }
        if (std::string refusal = PictureSizeRefusal(header->Width, header->Height);
            !refusal.empty()) {
            return refusal;
        }
#ifdef KESTRIN_HAVE_LIBJPEG
        // A progressive one's coefficients are held: 2 to 6 bytes a pixel.
        const char* heldKind = header->Progressive ? "progressive JPEG" : nullptr;
#else
        const char* heldKind = "JPEG";
#endif
        if (heldKind != nullptr) {
            if (std::string refusal = HeldPictureRefusal(heldKind, header->Width, header->Height);
                !refusal.empty()) {
                return refusal;
            }
        }
        RowPictureShape shape;
        shape.Width = static_cast<std::int32_t>(header->Width);
        shape.Height = static_cast<std::int32_t>(header->Height);
        shape.Orientation =
            header->Orientation >= 2 && header->Orientation <= 8 ? header->Orientation : 1;
        if (!rows.Begin(shape, Describe(*header))) {
            return {};
        }
#ifdef KESTRIN_HAVE_LIBJPEG
        // A progressive JPEG's scans all come before its first row: libjpeg
        // holds their coefficients, which take less than the picture would.
        std::vector<std::uint8_t> row(std::size_t(shape.Width) * 4);
        return DecodeScanlines(file, row.data(), rows);
#else
        Picture picture;
        picture.Width = shape.Width;
        picture.Height = shape.Height;
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        if (tjDecompress2(handle.get(), file.data(), static_cast<unsigned long>(file.size()),
                          picture.Rgba.data(), picture.Width, 0, picture.Height, TJPF_RGBA,
                          TJFLAG_STOPONWARNING) != 0) {
            return tjGetErrorStr2(handle.get());
        }
        for (std::int32_t y = 0; y < picture.Height; ++y) {
            rows.Row(picture.Row(y));
        }
        return {};
#endif
    }
};

}  // namespace

const PictureDecoder& JpegDecoder() {
    static const TurboJpegDecoder decoder;
    return decoder;
}

}  // namespace kestrin::cli
