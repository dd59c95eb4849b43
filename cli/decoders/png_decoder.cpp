#include "png_decoder.h"

#include <spng.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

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

// libspng's own 16-to-8-bit conversion keeps the high byte; the rule is
// rounding to nearest, so 16-bit files are decoded at 16 bits and narrowed
// here.
int DecodeSixteenBit(spng_ctx* context, const spng_ihdr& header, Picture& picture) {
    std::vector<std::uint8_t> scanline;
    return ForEachScanline(
        context, header, SPNG_FMT_RGBA16, SPNG_DECODE_TRNS, scanline,
        [&](std::uint32_t y, std::uint32_t first, std::uint32_t step) {
            std::uint8_t* row = picture.Row(static_cast<std::int32_t>(y));
            const std::uint8_t* in = scanline.data();
            for (std::uint32_t x = first; x < header.width; x += step) {
                for (std::uint8_t* out = row + 4 * x; out != row + 4 * x + 4; ++out, in += 2) {
                    std::uint16_t sample;
                    std::memcpy(&sample, in, 2);
                    *out = static_cast<std::uint8_t>((sample * 255u + 32767u) / 65535u);
                }
            }
            return 0;
        });
}

// libspng takes an index past the palette for black; such a file is damaged,
// so palette files are read as their indexes and looked up here.
std::string DecodePalette(spng_ctx* context, const spng_ihdr& header, Picture& picture) {
    spng_plte palette{};
    int error = spng_get_plte(context, &palette);
    spng_trns transparency{};
    if (spng_get_trns(context, &transparency) != 0) {
        transparency.n_type3_entries = 0;
    }
    std::vector<std::uint8_t> scanline;
    std::uint32_t badIndex = 0;
    const unsigned depth = header.bit_depth;
    const unsigned mask = (1u << depth) - 1;
    if (error == 0) {
        error = ForEachScanline(
            context, header, SPNG_FMT_PNG, 0, scanline,
            [&](std::uint32_t y, std::uint32_t first, std::uint32_t step) {
                std::uint8_t* row = picture.Row(static_cast<std::int32_t>(y));
                std::size_t bit = 0;
                for (std::uint32_t x = first; x < header.width; x += step, bit += depth) {
                    const unsigned index = scanline[bit / 8] >> (8 - depth - bit % 8) & mask;
                    if (index >= palette.n_entries) {
                        badIndex = index;
                        return static_cast<int>(SPNG_EOI);
                    }
                    std::uint8_t* out = row + 4 * x;
                    out[0] = palette.entries[index].red;
                    out[1] = palette.entries[index].green;
                    out[2] = palette.entries[index].blue;
                    out[3] = index < transparency.n_type3_entries ? transparency.type3_alpha[index]
                                                                  : 255;
                }
                return 0;
            });
    }
    if (error == SPNG_EOI) {
        return "palette index " + std::to_string(badIndex) + " past the palette's " +
               std::to_string(palette.n_entries) + " entries";
    }
    return error != 0 ? spng_strerror(error) : "";
}

class SpngDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        return head.size() >= kSignature.size() &&
               std::equal(kSignature.begin(), kSignature.end(), head.begin());
    }

    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest&,
                       std::string& description, const FrameSink& sink) const override {
        const Context context(spng_ctx_new(0));
        if (!context) {
            return "out of memory";
        }
        spng_ctx* png = context.get();
        // Ancillary chunks with a bad CRC would otherwise be dropped quietly.
        int error = spng_set_crc_action(png, SPNG_CRC_ERROR, SPNG_CRC_ERROR);
        if (error == 0) {
            error = spng_set_chunk_limits(png, kLargestChunk, kChunkCacheBytes);
        }
        if (error == 0) {
            error = spng_set_png_buffer(png, file.data(), file.size());
        }
        spng_ihdr header{};
        if (error == 0) {
            error = spng_get_ihdr(png, &header);
        }
        if (error != 0) {
            return spng_strerror(error);
        }
        std::string refusal = PictureSizeRefusal(header.width, header.height);
        if (!refusal.empty()) {
            return refusal;
        }
        spng_trns transparency{};
        const bool transparencyChunk = spng_get_trns(png, &transparency) == 0;

        Picture picture;
        picture.Width = static_cast<std::int32_t>(header.width);
        picture.Height = static_cast<std::int32_t>(header.height);
        picture.HasAlpha = transparencyChunk ||
                           header.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                           header.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        if (header.color_type == SPNG_COLOR_TYPE_INDEXED) {
            refusal = DecodePalette(png, header, picture);
            if (!refusal.empty()) {
                return refusal;
            }
        } else if (header.bit_depth == 16) {
            error = DecodeSixteenBit(png, header, picture);
        } else {
            error = spng_decode_image(png, picture.Rgba.data(), picture.Rgba.size(), SPNG_FMT_RGBA8,
                                      SPNG_DECODE_TRNS);
        }
        // The chunks after the image, up to IEND: a file cut short there is
        // refused like one cut inside its pixels.
        if (error == 0) {
            error = spng_decode_chunks(png);
        }
        if (error != 0) {
            return spng_strerror(error);
        }
        if (!EndsComplete(file)) {
            return spng_strerror(SPNG_EOF);
        }
        description = Describe(header, transparencyChunk);
        sink(picture, 1);
        return {};
    }
};

}  // namespace

const PictureDecoder& PngDecoder() {
    static const SpngDecoder decoder;
    return decoder;
}

}  // namespace kestrin::cli
