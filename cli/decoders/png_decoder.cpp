#include "png_decoder.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "platform/io_error.h"

namespace kestrin::cli {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Text, ICC profiles and EXIF that libspng keeps aside stay within this, so
// that a file of metadata cannot take memory beyond its pixels'.
constexpr std::size_t kChunkCacheBytes = std::size_t{8} << 20;
constexpr std::size_t kLargestChunk = kChunkCacheBytes;

// Where each Adam7 pass has its first pixel in a row, and its step.
constexpr std::array<std::uint32_t, 7> kPassFirstColumn = {0, 4, 0, 2, 0, 1, 0};
constexpr std::array<std::uint32_t, 7> kPassColumnStep = {8, 8, 4, 4, 2, 2, 1};

struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

std::string Describe(const spng_ihdr& header, bool transparencyChunk) {
    std::string colours;
    switch (header.color_type) {
        case SPNG_COLOR_TYPE_GRAYSCALE:
            colours = "grey";
            break;
        case SPNG_COLOR_TYPE_TRUECOLOR:
            colours = "RGB";
            break;
        case SPNG_COLOR_TYPE_INDEXED:
            colours = "palette";
            break;
        case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
            colours = "grey with alpha";
            break;
        default:
            colours = "RGBA";
            break;
    }
    return "PNG, " + std::to_string(header.bit_depth) + "-bit " + colours +
           (transparencyChunk ? " with tRNS" : "") +
           (header.interlace_method != SPNG_INTERLACE_NONE ? ", interlaced" : "");
}

// libspng stops at IEND's type and does not read its CRC, so a file cut in
// those last four bytes would pass: the chunks are walked here (lengths
// only) to the end of IEND.
bool EndsComplete(std::span<const std::uint8_t> file) {
    constexpr std::array<std::uint8_t, 8> kEnd = {'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
    std::size_t at = kSignature.size();
    while (file.size() - at >= 12) {
        const std::uint64_t length =
            std::uint64_t{file[at]} << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3];
        if (length == 0 && std::equal(kEnd.begin(), kEnd.end(), file.begin() + at + 4)) {
            return true;
        }
        if (length > file.size() - at - 12) {
            return false;
        }
        at += 12 + length;
    }
    return false;
}

// Decodes the image a scanline at a time in `format` and hands each one on
// with its row of the picture and the columns it fills (every column, or
// those of its Adam7 pass), so that only one scanline is held beside the
// picture.
template <typename UseScanline>
int ForEachScanline(spng_ctx* context, const spng_ihdr& header, spng_format format, int flags,
                    std::vector<std::uint8_t>& scanline, UseScanline use) {
    int error = spng_decode_image(context, nullptr, 0, format, flags | SPNG_DECODE_PROGRESSIVE);
    std::size_t imageBytes = 0;
    if (error == 0) {
        error = spng_decoded_image_size(context, format, &imageBytes);
    }
    if (error != 0) {
        return error;
    }
    scanline.resize(imageBytes / header.height);
    const bool interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    for (;;) {
        spng_row_info info{};
        error = spng_get_row_info(context, &info);
        if (error != 0) {
            return error;
        }
        const int result = spng_decode_scanline(context, scanline.data(), scanline.size());
        if (result != 0 && result != SPNG_EOI) {
            return result;
        }
        const auto pass = static_cast<std::size_t>(std::clamp(info.pass, 0, 6));
        const std::uint32_t first = interlaced ? kPassFirstColumn[pass] : 0;
        const std::uint32_t step = interlaced ? kPassColumnStep[pass] : 1;
        error = use(info.row_num, first, step);
        if (error != 0 || result == SPNG_EOI) {
            return error;
        }
    }
}

// Where the decoded pixels go: RowFor(y) gives row y's RGBA bytes, Done(y)
// is called once it is whole (for a picture without Adam7 passes, whose rows
// can then be handed on one by one).
struct RowTarget {
    std::function<std::uint8_t*(std::uint32_t y)> RowFor;
    std::function<void(std::uint32_t y)> Done;
};

// libspng's own 16-to-8-bit conversion keeps the high byte; the rule is
// rounding to nearest, so 16-bit files are decoded at 16 bits and narrowed
// here.
int DecodeSixteenBit(spng_ctx* context, const spng_ihdr& header, const RowTarget& target) {
    std::vector<std::uint8_t> scanline;
    return ForEachScanline(
        context, header, SPNG_FMT_RGBA16, SPNG_DECODE_TRNS, scanline,
        [&](std::uint32_t y, std::uint32_t first, std::uint32_t step) {
            std::uint8_t* row = target.RowFor(y);
            const std::uint8_t* in = scanline.data();
            for (std::uint32_t x = first; x < header.width; x += step) {
                for (std::uint8_t* out = row + 4 * x; out != row + 4 * x + 4; ++out, in += 2) {
                    std::uint16_t sample;
                    std::memcpy(&sample, in, 2);
                    *out = static_cast<std::uint8_t>((sample * 255u + 32767u) / 65535u);
                }
            }
            target.Done(y);
            return 0;
        });
}

// libspng takes an index past the palette for black; such a file is damaged,
// so palette files are read as their indexes and looked up here.
// With `own`, the palette and each pixel's index are kept too.
std::string DecodePalette(spng_ctx* context, const spng_ihdr& header, const RowTarget& target,
                          Picture::FilePalette* own) {
    spng_plte palette{};
    int error = spng_get_plte(context, &palette);
    spng_trns transparency{};
    if (spng_get_trns(context, &transparency) != 0) {
        transparency.n_type3_entries = 0;
    }
    if (error == 0 && own != nullptr) {
        own->Entries.clear();
        for (std::uint32_t i = 0; i < palette.n_entries; ++i) {
            own->Entries.push_back({palette.entries[i].red, palette.entries[i].green,
                                    palette.entries[i].blue,
                                    i < transparency.n_type3_entries ? transparency.type3_alpha[i]
                                                                     : std::uint8_t{255}});
        }
        own->Indices.assign(std::size_t(header.width) * header.height, 0);
    }
    std::vector<std::uint8_t> scanline;
    std::uint32_t badIndex = 0;
    const unsigned depth = header.bit_depth;
    const unsigned mask = (1u << depth) - 1;
    if (error == 0) {
        error = ForEachScanline(
            context, header, SPNG_FMT_PNG, 0, scanline,
            [&](std::uint32_t y, std::uint32_t first, std::uint32_t step) {
                std::uint8_t* row = target.RowFor(y);
                std::size_t bit = 0;
                for (std::uint32_t x = first; x < header.width; x += step, bit += depth) {
                    const unsigned index = scanline[bit / 8] >> (8 - depth - bit % 8) & mask;
                    if (index >= palette.n_entries) {
                        badIndex = index;
                        return static_cast<int>(SPNG_EOI);
                    }
                    if (own != nullptr) {
                        own->Indices[std::size_t(y) * header.width + x] =
                            static_cast<std::uint8_t>(index);
                    }
                    std::uint8_t* out = row + 4 * x;
                    out[0] = palette.entries[index].red;
                    out[1] = palette.entries[index].green;
                    out[2] = palette.entries[index].blue;
                    out[3] = index < transparency.n_type3_entries ? transparency.type3_alpha[index]
                                                                  : 255;
                }
                target.Done(y);
                return 0;
            });
    }
    if (error == SPNG_EOI) {
        return "palette index " + std::to_string(badIndex) + " past the palette's " +
               std::to_string(palette.n_entries) + " entries";
    }
    return error != 0 ? spng_strerror(error) : "";
}

// The input file as libspng's stream: a failing read is kept to be raised
// once libspng has returned, as it cannot pass through C.
struct FileStream {
    InputFile& Input;
    std::exception_ptr Failure;
    bool CutShort = false;
    // The last bytes read: at the end, IEND's CRC.
    std::array<std::uint8_t, 4> Last{};
};

int ReadStream(spng_ctx*, void* user, void* into, std::size_t length) {
    auto* stream = static_cast<FileStream*>(user);
    try {
        auto* bytes = static_cast<std::uint8_t*>(into);
        stream->Input.ReadInto(bytes, length);
        const std::size_t kept = std::min(length, stream->Last.size());
        std::copy(stream->Last.begin() + kept, stream->Last.end(), stream->Last.begin());
        std::copy(bytes + length - kept, bytes + length, stream->Last.end() - kept);
        return 0;
    } catch (const IoError& error) {
        if (error.Code() == io_code::kReadPastEnd) {
            stream->CutShort = true;
            return SPNG_IO_EOF;
        }
        stream->Failure = std::current_exception();
        return SPNG_IO_ERROR;
    }
}

// One decoding, from a file in memory or from a stream.
class PngReading {
  public:
    PngReading() : context_(spng_ctx_new(0)) {}

    // Empty, or the reason the file is refused.
    std::string Open(const std::function<int(spng_ctx*)>& setSource) {
        if (!context_) {
            return "out of memory";
        }
        spng_ctx* png = context_.get();
        // Ancillary chunks with a bad CRC would otherwise be dropped quietly.
        int error = spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
        if (error == 0) {
            error = spng_set_chunk_limits(png, kLargestChunk, kChunkCacheBytes);
        }
        if (error == 0) {
            error = setSource(png);
        }
        if (error == 0) {
            error = spng_get_ihdr(png, &header_);
        }
        if (error != 0) {
            return spng_strerror(error);
        }
        if (std::string refusal = PictureSizeRefusal(header_.width, header_.height);
            !refusal.empty()) {
            return refusal;
        }
        spng_trns transparency{};
        const bool transparencyChunk = spng_get_trns(png, &transparency) == 0;
        shape_.Width = static_cast<std::int32_t>(header_.width);
        shape_.Height = static_cast<std::int32_t>(header_.height);
        shape_.HasAlpha = transparencyChunk ||
                          header_.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                          header_.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        description_ = Describe(header_, transparencyChunk);
        return {};
    }

    const RowPictureShape& Shape() const { return shape_; }
    const std::string& Description() const { return description_; }
    bool Interlaced() const { return header_.interlace_method != SPNG_INTERLACE_NONE; }

    // The whole picture, into `picture` of the shape's size; with
    // `keepPalette`, a palette file's palette and indices too.
    std::string DecodeWhole(Picture& picture, bool keepPalette = false) {
        const RowTarget target{
            [&picture](std::uint32_t y) { return picture.Row(static_cast<std::int32_t>(y)); },
            [](std::uint32_t) {}};
        if (header_.color_type == SPNG_COLOR_TYPE_INDEXED || header_.bit_depth == 16) {
            return DecodeThrough(target, keepPalette ? &picture.OwnPalette : nullptr);
        }
        return Finish(spng_decode_image(context_.get(), picture.Rgba.data(), picture.Rgba.size(),
                                        SPNG_FMT_RGBA8, SPNG_DECODE_TRNS));
    }

    // Row by row into `rows`, for a picture without Adam7 passes.
    std::string DecodeRows(PictureRowSink& rows) {
        std::vector<std::uint8_t> row(std::size_t(header_.width) * 4);
        std::uint8_t* into = nullptr;
        const auto intoFor = [&](std::uint32_t) {
            into = rows.RowInPlace();
            return into != nullptr ? into : (into = row.data());
        };
        if (header_.color_type == SPNG_COLOR_TYPE_INDEXED || header_.bit_depth == 16) {
            return DecodeThrough({intoFor, [&into, &rows](std::uint32_t) { rows.Row(into); }});
        }
        int error = spng_decode_image(context_.get(), nullptr, 0, SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE);
        while (error == 0) {
            // The last row comes with SPNG_EOI.
            error = spng_decode_row(context_.get(), intoFor(0), row.size());
            if (error == 0 || error == SPNG_EOI) {
                rows.Row(into);
            }
        }
        return Finish(error == SPNG_EOI ? 0 : error);
    }

    // After the image, once the chunks up to IEND are read: whether the file
    // goes on to IEND's end.
    std::function<bool()> EndsComplete;

  private:
    std::string DecodeThrough(const RowTarget& target, Picture::FilePalette* own = nullptr) {
        if (header_.color_type == SPNG_COLOR_TYPE_INDEXED) {
            if (std::string refusal = DecodePalette(context_.get(), header_, target, own);
                !refusal.empty()) {
                return refusal;
            }
            return Finish(0);
        }
        return Finish(DecodeSixteenBit(context_.get(), header_, target));
    }

    // The chunks after the image, up to IEND: a file cut short there is
    // refused like one cut inside its pixels.
    std::string Finish(int error) {
        if (error == 0) {
            error = spng_decode_chunks(context_.get());
        }
        if (error != 0) {
            return spng_strerror(error);
        }
        if (!EndsComplete()) {
            return spng_strerror(SPNG_EOF);
        }
        return {};
    }

    Context context_;
    spng_ihdr header_{};
    RowPictureShape shape_;
    std::string description_;
};

class SpngDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        return head.size() >= kSignature.size() &&
               std::equal(kSignature.begin(), kSignature.end(), head.begin());
    }

    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest& request,
                       std::string& description, const FrameSink& sink) const override {
        PngReading reading;
        std::string refusal = reading.Open(
            [file](spng_ctx* png) { return spng_set_png_buffer(png, file.data(), file.size()); });
        if (!refusal.empty()) {
            return refusal;
        }
        reading.EndsComplete = [file] { return EndsComplete(file); };
        if (refusal = HeldPictureRefusal(reading.Interlaced() ? "interlaced PNG" : "PNG",
                                         reading.Shape().Width, reading.Shape().Height);
            !refusal.empty()) {
            return refusal;
        }
        Picture picture = PictureOf(reading.Shape());
        if (refusal = reading.DecodeWhole(picture, request.KeepPalette); !refusal.empty()) {
            return refusal;
        }
        description = reading.Description();
        sink(picture, 1);
        return {};
    }

    bool DecodesRows() const override { return true; }

    bool KeepsPalettes() const override { return true; }

    // The file is read as a stream: a large picture costs neither its file
    // nor, without Adam7 passes, its pixels.
    std::string DecodeRows(InputFile& input, PictureRowSink& rows) const override {
        FileStream stream{input, nullptr};
        PngReading reading;
        // From a stream libspng reads IEND's CRC too, but lets it be cut short.
        reading.EndsComplete = [&stream] {
            constexpr std::array<std::uint8_t, 4> kEndCrc = {0xAE, 0x42, 0x60, 0x82};
            return !stream.CutShort && stream.Last == kEndCrc;
        };
        std::string refusal = reading.Open(
            [&stream](spng_ctx* png) { return spng_set_png_stream(png, ReadStream, &stream); });
        if (stream.Failure) {
            std::rethrow_exception(stream.Failure);
        }
        if (!refusal.empty()) {
            return refusal;
        }
        if (reading.Interlaced()) {
            if (refusal = HeldPictureRefusal("interlaced PNG", reading.Shape().Width,
                                             reading.Shape().Height);
                !refusal.empty()) {
                return refusal;
            }
        }
        if (!rows.Begin(reading.Shape(), reading.Description())) {
            return {};
        }
        if (reading.Interlaced()) {
            // Adam7's passes fill every row several times over: the picture is held.
            Picture picture = PictureOf(reading.Shape());
            refusal = reading.DecodeWhole(picture);
            if (stream.Failure) {
                std::rethrow_exception(stream.Failure);
            }
            if (refusal.empty()) {
                for (std::int32_t y = 0; y < picture.Height; ++y) {
                    rows.Row(picture.Row(y));
                }
            }
            return refusal;
        }
        refusal = reading.DecodeRows(rows);
        if (stream.Failure) {
            std::rethrow_exception(stream.Failure);
        }
        return refusal;
    }

  private:
    static Picture PictureOf(const RowPictureShape& shape) {
        Picture picture;
        picture.Width = shape.Width;
        picture.Height = shape.Height;
        picture.HasAlpha = shape.HasAlpha;
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        return picture;
    }
};

}  // namespace

const PictureDecoder& PngDecoder() {
    static const SpngDecoder decoder;
    return decoder;
}

}  // namespace kestrin::cli
