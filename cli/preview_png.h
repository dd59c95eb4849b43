#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "atomic_output.h"

namespace kestrin::cli {

// What the display will show for a run's bitmaps, gathered as they are
// written: top to bottom in the run's order, left-aligned, on a canvas as
// wide as the widest and transparent where no bitmap is, each pixel a
// Scale x Scale block.
class Preview {
  public:
    explicit Preview(int scale) : scale_(scale) {}

    // One bitmap: R, G, B bytes, top row first; or R, G, B, A bytes (straight)
    // for a bitmap whose pixels keep alpha.
    void Add(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgb);
    void AddRgba(std::int32_t width, std::int32_t height, std::vector<std::uint8_t> rgba);
    bool Empty() const { return bitmaps_.empty(); }

    // Empty when the canvas keeps within the limits of a bitmap, else the
    // reason it is not made, naming its size.
    std::string SizeRefusal() const;

    // The whole canvas as an RGBA PNG. A failure is an IoError naming `path`.
    std::vector<std::uint8_t> Png(const std::string& path) const;

  private:
    std::pair<std::int64_t, std::int64_t> CanvasSize() const;

    struct Bitmap {
        std::int32_t Width;
        std::int32_t Height;
        std::vector<std::uint8_t> Rgb;
        bool Alpha = false;  // four bytes a pixel
    };
    std::vector<Bitmap> bitmaps_;
    int scale_;
};

// The zlib level of the preview's PNG; -1 is zlib's default. The page sets
// the fastest: it draws the preview at once and keeps no file of it.
extern int gPreviewCompressionLevel;

// Writes the preview's PNG as `target`'s temporary file (see AtomicOutput);
// a failure is an IoError naming `target`.
void WritePreview(const Preview& preview, const std::string& target, AtomicOutput& file);

}  // namespace kestrin::cli
