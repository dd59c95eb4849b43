/*
 * Decodes bitmaps to RGBA either as a whole picture or row by row into a sink. The layout is
 * parsed first and picks the path: run-length data and bitmaps with alpha are built whole, and
 * other bitmaps can be streamed. Functions that decode return an empty string on success and
 * otherwise the text of the refusal, so callers test for emptiness. The InputFile entry points
 * peek at the headers without consuming them, so a later step can still read the file from its
 * start.
 */
#include "read/bmp_decoder.h"

#include <algorithm>
#include <vector>

#include "read/bmp_layout.h"
#include "read/bmp_pixels.h"
#include "state/run_texts.h"

namespace kestrin {

namespace {

// Alpha values that are all 0 are a fourth byte nobody filled in, not a
// picture nobody can see: such a picture counts as opaque.
bool KeepAlpha(Picture& picture) {
    std::uint8_t* alpha = picture.Rgba.data() + 3;
    const std::uint8_t* end = picture.Rgba.data() + picture.Rgba.size();
    bool any = false;
    // Stops at the first non-zero alpha. Alphas 0, 0, 0 become 255, 255, 255 and give false; 0, 7,
    // 0 stay as they are and give true. All 255 also gives true, unlike AnyTransparent.
    for (const std::uint8_t* a = alpha; a < end && !any; a += 4) {
        any = *a != 0;
    }
    if (!any) {
        for (; alpha < end; alpha += 4) {
            *alpha = 255;
        }
    }
    return any;
}

bool AnyTransparent(const Picture& picture) {
    for (std::size_t at = 3; at < picture.Rgba.size(); at += 4) {
        if (picture.Rgba[at] != 255) {
            return true;
        }
    }
    return false;
}

std::string Description(const BmpLayout& layout, bool alpha) {
    const std::string depth = BmpKind(layout.BitsPerPixel);
    switch (layout.Encoding) {
        case BmpEncoding::Palette:
            return depth + kWithPaletteText;
        case BmpEncoding::Rle8:
            return kBmpRle8Kind;
        case BmpEncoding::Rle4:
            return kBmpRle4Kind;
        // Only this case looks at alpha; palette and run-length bitmaps get the same text whatever
        // the flag says.
        default:
            return alpha ? depth + kWithAlphaText : depth;
    }
}

class BmpDecoder : public PictureDecoder {
  public:
    bool Recognises(std::span<const std::uint8_t> head) const override {
        return head.size() >= 2 && head[0] == 'B' && head[1] == 'M';
    }

    std::string Decode(std::span<const std::uint8_t> file, const DecodeRequest&,
                       std::string& description, const FrameSink& sink) const override {
        BmpLayout layout;
        if (std::string refusal = ReadBmpLayout(file, layout); !refusal.empty()) {
            return refusal;
        }
        if (std::string refusal = HeldPictureRefusal("BMP", layout.Width, layout.Height);
            !refusal.empty()) {
            return refusal;
        }
        Picture picture;
        picture.Width = layout.Width;
        picture.Height = layout.Height;
        // Starts every pixel at alpha 0, so whatever the run-length decoder leaves unwritten stays
        // transparent.
        picture.Rgba.assign(std::size_t(picture.PixelCount()) * 4, 0);
        const bool rle =
            layout.Encoding == BmpEncoding::Rle8 || layout.Encoding == BmpEncoding::Rle4;
        const std::string refusal =
            rle ? DecodeBmpRle(file, layout, picture) : DecodeBmpRows(file, layout, picture);
        if (!refusal.empty()) {
            return refusal;
        }
        // Run-length pictures bypass KeepAlpha: it would turn one that is transparent throughout
        // into an opaque one.
        if (rle) {
            picture.HasAlpha = AnyTransparent(picture);
        } else if (layout.Channels[3].Bits > 0) {
            picture.HasAlpha = KeepAlpha(picture);
        }
        description = Description(layout, picture.HasAlpha);
        sink(picture, 1);
        return {};
    }
};

}  // namespace

const PictureDecoder& BitmapDecoder() {
    // Built on first use and shared from then on, which works because the decoder holds no state.
    static const BmpDecoder decoder;
    return decoder;
}

namespace {

// The layout of the open input from its first bytes, left unread. Headers,
// masks and palette take under 2 KiB; what the buffer holds is plenty.
std::string ReadLayout(InputFile& input, BmpLayout& layout) {
    const std::int64_t size = input.KnownSize() - input.Position();
    // A position past the known size counts as nothing left; converted unsigned, the negative
    // difference would become a huge length.
    const auto fileSize = static_cast<std::size_t>(size > 0 ? size : 0);
    const std::size_t headBytes = std::min<std::size_t>(fileSize, 64 * 1024);
    const std::uint8_t* head = input.Contiguous(headBytes);
    if (head == nullptr) {
        return kTruncatedBmpHeader;
    }
    // The real file size goes along with the head, since the head is cut at 64 KiB and says
    // nothing of a larger file's length.
    return ReadBmpLayout({head, headBytes}, fileSize, layout);
}

}  // namespace

std::string DecodeBitmapRows(InputFile& input, PictureRowSink& rows) {
    BmpLayout layout;
    if (std::string refusal = ReadLayout(input, layout); !refusal.empty()) {
        return refusal;
    }
    if (layout.Encoding == BmpEncoding::Rle8 || layout.Encoding == BmpEncoding::Rle4 ||
        layout.Channels[3].Bits > 0) {
        // Judged before DecodeBitmapFile, whose uncompressed path allocates straight from the
        // layout's dimensions.
        if (std::string refusal =
                HeldPictureRefusal(layout.Channels[3].Bits > 0 ? "BMP with alpha" : "RLE BMP",
                                   layout.Width, layout.Height);
            !refusal.empty()) {
            return refusal;
        }
        Picture picture;
        std::string description;
        if (std::string refusal = DecodeBitmapFile(input, picture, description); !refusal.empty()) {
            return refusal;
        }
        RowPictureShape shape;
        shape.Width = picture.Width;
        shape.Height = picture.Height;
        shape.HasAlpha = picture.HasAlpha;
        // A sink that declines in Begin gets no rows, and that still counts as success, not as a
        // refusal.
        if (rows.Begin(shape, description)) {
            for (std::int32_t y = 0; y < picture.Height; ++y) {
                rows.Row(picture.Row(y));
            }
        }
        return {};
    }
    RowPictureShape shape;
    shape.Width = layout.Width;
    shape.Height = layout.Height;
    // Bottom-up rows are the picture mirrored top to bottom.
    shape.Orientation = layout.TopDown ? 1 : 4;
    if (!rows.Begin(shape, Description(layout, false))) {
        return {};
    }
    input.SkipForwardTo(static_cast<std::int64_t>(layout.PixelOffset));
    // The skip stops at the end of the file, so a position short of the offset means the pixel
    // data is missing.
    if (input.Position() != static_cast<std::int64_t>(layout.PixelOffset)) {
        return kTruncatedBmpPixels;
    }
    const BmpRowDecoder decoder(layout);
    std::vector<std::uint8_t> in(layout.RowBytes);
    std::vector<std::uint8_t> out(std::size_t(layout.Width) * 4);
    for (std::int32_t row = 0; row < layout.Height; ++row) {
        input.ReadInto(in.data(), in.size());
        // A sink may lend its own memory for the row, which saves a copy; otherwise the row is
        // decoded into `out`. Row() is called either way, with rows in file order.
        std::uint8_t* into = rows.RowInPlace();
        if (into == nullptr) {
            into = out.data();
        }
        if (!decoder.Decode(in.data(), into)) {
            // This refusal can come after Begin and some rows have already reached the sink.
            return kBmpIndexPastPalette;
        }
        rows.Row(into);
    }
    return {};
}

std::string DecodeBitmapFile(InputFile& input, Picture& picture, std::string& description) {
    BmpLayout layout;
    if (std::string refusal = ReadLayout(input, layout); !refusal.empty()) {
        return refusal;
    }
    if (layout.Encoding == BmpEncoding::Rle8 || layout.Encoding == BmpEncoding::Rle4) {
        // A run-length stream is read whole: it is short beside its picture.
        std::vector<std::uint8_t> file;
        if (!input.ReadRest(file, kMostPictureFileBytes)) {
            return kFileTooLargeToDecode;
        }
        // Decode hands over its local picture just before it returns, so moving from it is fine.
        // On a refusal the sink is not called and the caller's picture stays untouched.
        const FrameSink keep = [&picture](Picture& frame, int) { picture = std::move(frame); };
        return BitmapDecoder().Decode(file, {}, description, keep);
    }
    picture.Width = layout.Width;
    picture.Height = layout.Height;
    picture.Rgba.resize(std::size_t(picture.PixelCount()) * 4);
    const std::size_t rowBytes = layout.RowBytes * std::size_t(layout.Height);
    // The file's rows sit at the end of the buffer so that the growing output does not overtake
    // unread input. For 24 bits, 5 x 2 pixels, rows of 16 bytes take 32 of the 40 bytes and start
    // at byte 8; the last pixel is read from byte 36 and written at byte 36. This needs RowBytes
    // to be at most 4 * Width.
    std::uint8_t* rows = picture.Rgba.data() + picture.Rgba.size() - rowBytes;
    input.SkipForwardTo(static_cast<std::int64_t>(layout.PixelOffset));
    if (input.Position() != static_cast<std::int64_t>(layout.PixelOffset)) {
        return kTruncatedBmpPixels;
    }
    input.ReadInto(rows, rowBytes);
    if (std::string refusal = DecodeBmpRowsFrom(rows, layout, picture); !refusal.empty()) {
        return refusal;
    }
    // Without an alpha channel HasAlpha keeps the value the caller's picture came with, and the
    // description follows it.
    if (layout.Channels[3].Bits > 0) {
        picture.HasAlpha = KeepAlpha(picture);
    }
    description = Description(layout, picture.HasAlpha);
    return {};
}

}  // namespace kestrin
