#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace kestrin::cli {

// What a JPEG's segments before its first scan say, read without decoding.
struct JpegFrameHeader {
    std::int64_t Width = 0;
    std::int64_t Height = 0;
    int Precision = 8;
    int Components = 0;
    bool Progressive = false;
    // The first component's sampling factors against the others' (2 x 2 for
    // 4:2:0); 1 x 1 for grey.
    int LumaHorizontal = 1;
    int LumaVertical = 1;
    bool ChromaFull = true;  // every chroma component sampled 1 x 1
    // The EXIF orientation (1 to 8) of the first APP1 Exif segment; 1 without one.
    int Orientation = 1;
};

// The frame header and orientation; nothing when no frame header comes
// before the first scan or a segment runs past the file's end.
std::optional<JpegFrameHeader> ReadJpegFrameHeader(std::span<const std::uint8_t> file);

// The orientation tag of IFD0 in an EXIF block (the TIFF header onwards);
// 1 when the block has none or is damaged.
int ExifOrientation(std::span<const std::uint8_t> tiff);

}  // namespace kestrin::cli
