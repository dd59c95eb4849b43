/*
 * Reads an uncompressed 24-bit bitmap into an RGBA picture and passes it to the sink as a single
 * frame. Decode tests the header, the size and the length of the pixel data in that order before
 * it copies, and returns the reason as text when it refuses; an empty string means success.
 */
#include "bmp_decoder.h"

namespace kestrin {

namespace {

// Little-endian. The top byte is widened first, because shifting it as an int could reach the sign
// bit.
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}

// A first cut: 24-bit rows without compression, either way up.
class BmpDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
    }

    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest&,
                       std::string& description, const FrameSink& sink) const override {
        // 14 bytes of file header and 40 of info header; the fixed offsets read below all lie
        // within them.
        if (file.size() < 54) {
            return "truncated bitmap header";
        }
        const std::uint32_t offset = U32(file, 10);
        const auto width = static_cast<std::int32_t>(U32(file, 18));
        const auto height = static_cast<std::int32_t>(U32(file, 22));
        const int bits = file[28] | file[29] << 8;
        if (bits != 24 || U32(file, 30) != 0) {
            return "unsupported kind of bitmap";
        }
        // A negative height marks rows stored top first. It is widened before the sign changes,
        // since the lowest 32-bit value has no positive twin.
        const std::int64_t rows = height < 0 ? -std::int64_t{height} : height;
        std::string refusal = PictureSizeRefusal(width, rows);
        if (!refusal.empty()) {
            return refusal;
        }
        // Rows are padded to a multiple of four bytes: width 5 needs 15 and takes 16.
        const std::size_t stride = (3 * std::size_t(width) + 3) / 4 * 4;
        // The offset is compared first, so the subtraction cannot wrap below zero.
        if (offset > file.size() || file.size() - offset < stride * std::size_t(rows)) {
            return "truncated pixel data";
        }
        Picture picture;
        picture.Width = width;
        picture.Height = static_cast<std::int32_t>(rows);
        picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
        for (std::int32_t y = 0; y < picture.Height; ++y) {
            const std::int32_t fileRow = height < 0 ? y : picture.Height - 1 - y;
            const std::uint8_t* in = file.data() + offset + stride * std::size_t(fileRow);
            std::uint8_t* out = picture.Row(y);
            for (std::int32_t x = 0; x < width; ++x, in += 3, out += 4) {
                // The file stores blue, green, red.
                out[0] = in[2];
                out[1] = in[1];
                out[2] = in[0];
                out[3] = 255;
            }
        }
        description = "BMP, 24 bit/pixel";
        sink(picture, 1);
        return {};
    }
};

}  // namespace

const PictureDecoder& BitmapDecoder() {
    static const BmpDecoder decoder;
    return decoder;
}

}  // namespace kestrin
