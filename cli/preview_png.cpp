/*
 * Gathers bitmaps in memory and encodes them, stacked, as one PNG. Adding only stores; the canvas
 * size is worked out from the stored bitmaps and the scale whenever it is needed. Png checks only
 * the format's own limit on a side, so the tighter picture limits hold only where SizeRefusal is
 * asked first. WritePreview encodes before it opens the temporary file, so a failed encoding
 * creates none.
 */
#include "preview_png.h"

#include <spng.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "atomic_output.h"
#include "platform/io_error.h"
#include "platform/native_file.h"
#include "platform/output_file.h"
#include "state/picture.h"

namespace kestrin::cli {

namespace {

// PNG's own limit on a side.
constexpr std::int64_t kMostSide = 0x7FFFFFFF;

// Lets unique_ptr free the context on every way out of Png, the throws included.
struct ContextFree {
    void operator()(spng_ctx* context) const { spng_ctx_free(context); }
};

}  // namespace

// The buffer must hold width x height x 3 bytes: Png steps through it by these sides and does not
// look at its length.
void Preview::Add(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgb) {
    bitmaps_.push_back({width, height, std::move(rgb), false});
}

void Preview::AddRgba(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgba) {
    bitmaps_.push_back({width, height, std::move(rgba), true});
}

// Widths take the maximum and heights add up, in 64 bits so that many tall bitmaps do not
// overflow. Bitmaps of 100 x 50 and 80 x 30 at scale 2 give 200 x 160.
std::pair<std::int64_t, std::int64_t> Preview::CanvasSize() const {
    std::int64_t widest = 0;
    std::int64_t rows = 0;
    for (const Bitmap& bitmap : bitmaps_) {
        widest = std::max<std::int64_t>(widest, bitmap.Width);
        rows += bitmap.Height;
    }
    return {widest * scale_, rows * scale_};
}

std::string Preview::SizeRefusal() const {
    const auto [width, height] = CanvasSize();
    // The product is formed only once both sides are within their limit.
    if (width <= kMaxPictureSide && height <= kMaxPictureSide &&
        width * height <= kMaxPicturePixels) {
        return {};
    }
    return "preview too large: " + std::to_string(width) + " x " + std::to_string(height) +
           " pixels (at most " + std::to_string(kMaxPictureSide) + " on a side and " +
           std::to_string(kMaxPicturePixels) + " in all)" +
           (scale_ > 1 ? "; a smaller --preview-scale helps" : "");
}

int gPreviewCompressionLevel = -1;

std::vector<std::uint8_t> Preview::Png(const std::string& path) const {
    const auto [width, height] = CanvasSize();
    if (width > kMostSide || height > kMostSide) {
        throw IoError(io_code::kDiskWriteError, path);
    }
    std::unique_ptr<spng_ctx, ContextFree> context(spng_ctx_new(SPNG_CTX_ENCODER));
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    // The order counts: the options and the header must be set before encoding starts, and the
    // first failure skips the rest. With SPNG_ENCODE_PROGRESSIVE the image call takes no pixels
    // but only prepares for the rows below; SPNG_ENCODE_FINALIZE ends the PNG after the last of
    // them.
    if (!context || spng_set_option(context.get(), SPNG_ENCODE_TO_BUFFER, 1) != 0 ||
        spng_set_option(context.get(), SPNG_IMG_COMPRESSION_LEVEL, gPreviewCompressionLevel) != 0 ||
        spng_set_ihdr(context.get(), &header) != 0 ||
        spng_encode_image(context.get(), nullptr, 0, SPNG_FMT_PNG,
                          SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE) != 0) {
        throw IoError(io_code::kDiskWriteError, path);
    }
    // One canvas row at a time: a large picture drawn sixteen times over
    // would not fit in memory whole.
    std::vector<std::uint8_t> row(std::size_t(width) * 4);
    for (const Bitmap& bitmap : bitmaps_) {
        for (std::int32_t y = 0; y < bitmap.Height; ++y) {
            // Clearing the row keeps the canvas right of a narrower bitmap transparent, with
            // nothing left over from the row before.
            std::fill(row.begin(), row.end(), 0);
            const int channels = bitmap.Alpha ? 4 : 3;
            const std::uint8_t* rgb =
                bitmap.Rgb.data() + std::size_t(y) * std::size_t(bitmap.Width) * channels;
            std::uint8_t* out = row.data();
            for (std::int32_t x = 0; x < bitmap.Width; ++x, rgb += channels) {
                for (int copy = 0; copy < scale_; ++copy, out += 4) {
                    out[0] = rgb[0];
                    out[1] = rgb[1];
                    out[2] = rgb[2];
                    // Three-byte pixels are opaque, unlike the cleared canvas around them.
                    out[3] = bitmap.Alpha ? rgb[3] : 255;
                }
            }
            // Encoding the same row scale_ times gives each pixel block its height.
            for (int copy = 0; copy < scale_; ++copy) {
                const int result = spng_encode_row(context.get(), row.data(), row.size());
                // SPNG_EOI is how the last row reports the end of the image, not a failure.
                if (result != 0 && result != SPNG_EOI) {
                    throw IoError(io_code::kDiskWriteError, path);
                }
            }
        }
    }
    int error = 0;
    std::size_t size = 0;
    // The buffer now belongs to this function and comes from malloc, hence std::free on both
    // paths.
    void* png = spng_get_png_buffer(context.get(), &size, &error);
    if (png == nullptr || error != 0) {
        std::free(png);
        throw IoError(io_code::kDiskWriteError, path);
    }
    const auto* bytes = static_cast<const std::uint8_t*>(png);
    std::vector<std::uint8_t> result(bytes, bytes + size);
    std::free(png);
    return result;
}

void WritePreview(const Preview& preview, const std::string& target, AtomicOutput& file) {
    const std::vector<std::uint8_t> png = preview.Png(target);
    OutputFile output;
    output.ShowAs(target);
    // The system's own code, which on Windows is no errno value.
    const std::string path = file.CreationPathFor(target);
    if (path.empty()) {
        throw native::SystemError(file.CreationError(), target);
    }
    if (!output.Create(path)) {
        throw native::SystemError(output.CreateError(), target);
    }
    output.WriteBytes(png.data(), png.size());
    output.Close();
}

}  // namespace kestrin::cli
