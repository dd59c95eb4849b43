#include <algorithm>

#include "read/bmp_pixels.h"
#include "state/run_texts.h"

namespace kestrin {

namespace {

// Where the stream writes next: x across, y up from the bottom row.
class RleCanvas {
  public:
    RleCanvas(const BmpLayout& layout, Picture& picture) : layout_(layout), picture_(picture) {}

    // Once every row is behind, what follows is not read: an end-of-bitmap
    // escape after the last row is often missing.
    bool Full() const {
        return y_ >= layout_.Height || (y_ == layout_.Height - 1 && x_ == layout_.Width);
    }
    // Runs that pass the row's end are cut there: ImageMagick runs its
    // rows on into their padding.
    int Within(int count) const { return std::min(count, layout_.Width - x_); }

    bool Put(unsigned index) {
        if (index >= layout_.Palette.size()) {
            return false;
        }
        const auto& colour = layout_.Palette[index];
        std::uint8_t* out = picture_.Row(layout_.Height - 1 - y_) + std::size_t(x_) * 4;
        out[0] = colour[0];
        out[1] = colour[1];
        out[2] = colour[2];
        out[3] = 255;
        ++x_;
        return true;
    }

    void EndLine() {
        x_ = 0;
        ++y_;
    }

    // A move may end on the row's far edge, or at the start of the row
    // above the picture, but not beyond.
    bool Move(int dx, int dy) {
        x_ += dx;
        y_ += dy;
        return x_ <= layout_.Width && (y_ < layout_.Height || (y_ == layout_.Height && x_ == 0));
    }

  private:
    const BmpLayout& layout_;
    Picture& picture_;
    std::int32_t x_ = 0;
    std::int32_t y_ = 0;
};

}  // namespace

std::string DecodeBmpRle(std::span<const std::uint8_t> file, const BmpLayout& layout,
                         Picture& picture) {
    const bool rle4 = layout.Encoding == BmpEncoding::Rle4;
    // The k-th pixel of a byte: RLE4 holds two, the left one in the high half.
    const auto pixelOf = [rle4](std::uint8_t byte, int k) -> unsigned {
        return rle4 ? (k % 2 == 0 ? byte >> 4 : byte & 0xF) : byte;
    };
    const std::span<const std::uint8_t> stream = file.subspan(layout.PixelOffset);
    RleCanvas canvas(layout, picture);
    std::size_t at = 0;
    while (!canvas.Full()) {
        if (stream.size() - at < 2) {
            return kDamagedBmpRle;
        }
        const int count = stream[at];
        const std::uint8_t value = stream[at + 1];
        at += 2;
        if (count > 0) {
            for (int k = 0, n = canvas.Within(count); k < n; ++k) {
                if (!canvas.Put(pixelOf(value, k))) {
                    return kBmpIndexPastPalette;
                }
            }
        } else if (value == 0) {
            canvas.EndLine();
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            if (stream.size() - at < 2 || !canvas.Move(stream[at], stream[at + 1])) {
                return kDamagedBmpRle;
            }
            at += 2;
        } else {
            // An absolute run, its bytes padded to a 16-bit boundary.
            const std::size_t bytes = rle4 ? (value + 1u) / 2 : value;
            if (stream.size() - at < bytes) {
                return kDamagedBmpRle;
            }
            for (int k = 0, n = canvas.Within(value); k < n; ++k) {
                if (!canvas.Put(pixelOf(stream[at + k / (rle4 ? 2 : 1)], k))) {
                    return kBmpIndexPastPalette;
                }
            }
            at += bytes + bytes % 2;
            if (at > stream.size()) {
                at = stream.size();
            }
        }
    }
    return {};
}

}  // namespace kestrin
