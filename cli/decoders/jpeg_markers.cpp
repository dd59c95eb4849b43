/*
 * Steps through a JPEG's segments by their lengths, up to the first scan or the end of the image,
 * and gathers the frame header and the EXIF orientation without touching compressed data. The two
 * may come in either order, so the loop goes on after finding one. Broken segment structure gives
 * no result at all, whereas damaged EXIF data just falls back to orientation 1.
 */
#include "jpeg_markers.h"

#include <algorithm>
#include <array>

namespace kestrin::cli {

namespace {

constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr std::uint16_t kShortType = 3;
constexpr std::uint16_t kLongType = 4;
// Offsets inside the EXIF block count from the byte after this prefix, so it is cut off before the
// block is read.
constexpr std::array<std::uint8_t, 6> kExifPrefix = {'E', 'x', 'i', 'f', 0, 0};

// Frame headers are C0 to CF, except C4 (Huffman tables), C8 (reserved)
// and CC (arithmetic conditioning).
bool IsFrameHeader(std::uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(std::uint8_t marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

std::uint16_t Be16(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1]);
}

// Reads a TIFF block's numbers in its own byte order, checked against its end.
class TiffReader {
  public:
    explicit TiffReader(std::span<const std::uint8_t> bytes, bool littleEndian)
        : bytes_(bytes), littleEndian_(littleEndian) {}

    // Compares with what is left instead of adding, so that large values cannot wrap. In 20 bytes,
    // 2 at offset 18 fit, but 12 at 18 do not.
    bool Has(std::uint64_t at, std::uint64_t count) const {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    // Does no check of its own: the caller must have made sure of the bytes, through Has or the
    // block's size.
    std::uint32_t U16(std::uint64_t at) const {
        const std::uint8_t* b = bytes_.data() + at;
        return littleEndian_ ? b[0] | b[1] << 8 : b[0] << 8 | b[1];
    }
    std::uint32_t U32(std::uint64_t at) const {
        return littleEndian_ ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
    }

  private:
    std::span<const std::uint8_t> bytes_;
    bool littleEndian_;
};

void ReadFrameHeader(std::span<const std::uint8_t> segment, std::uint8_t marker,
                     JpegFrameHeader& header) {
    // A segment too short for the fixed fields leaves the header at its defaults.
    if (segment.size() < 6) {
        return;
    }
    header.Precision = segment[0];
    header.Height = Be16(&segment[1]);
    header.Width = Be16(&segment[3]);
    header.Components = segment[5];
    header.Progressive = IsProgressive(marker);
    // Six fixed bytes, then three for each component, so 15 for three components. The middle byte
    // of an entry holds the sampling factors, across in the high half and down in the low: 0x22 is
    // 2 x 2.
    if (segment.size() >= 6 + 3 * std::size_t(header.Components) && header.Components > 0) {
        header.LumaHorizontal = segment[7] >> 4;
        header.LumaVertical = segment[7] & 0x0F;
        for (int c = 1; c < header.Components; ++c) {
            // For three components this looks at bytes 10 and 13; a single one other than 1 x 1
            // clears the flag for good.
            header.ChromaFull = header.ChromaFull && segment[7 + 3 * c] == 0x11;
        }
    }
}

}  // namespace

int ExifOrientation(std::span<const std::uint8_t> tiff) {
    // "II" marks little-endian numbers and "MM" big-endian. The 8 bytes required here also cover
    // the two reads before the first Has.
    if (tiff.size() < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) {
        return 1;
    }
    const TiffReader reader(tiff, tiff[0] == 'I');
    if (reader.U16(2) != 42) {
        return 1;
    }
    const std::uint64_t directory = reader.U32(4);
    if (!reader.Has(directory, 2)) {
        return 1;
    }
    const std::uint32_t entries = reader.U16(directory);
    for (std::uint32_t i = 0; i < entries; ++i) {
        // Entries are 12 bytes long and follow the 2-byte count: a directory at 8 has them at 10,
        // 22 and so on. The sum is 64 bits wide, so an offset near the 32-bit limit cannot wrap
        // round to the start.
        const std::uint64_t entry = directory + 2 + 12 * std::uint64_t{i};
        if (!reader.Has(entry, 12)) {
            return 1;
        }
        if (reader.U16(entry) != kOrientationTag || reader.U32(entry + 4) < 1) {
            continue;
        }
        const std::uint32_t type = reader.U16(entry + 2);
        // A short fills the first two bytes of the value field. Reading four there in a big-endian
        // file would turn 6 into 6 << 16.
        const std::uint32_t value = type == kShortType  ? reader.U16(entry + 8)
                                    : type == kLongType ? reader.U32(entry + 8)
                                                        : 1;
        return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
    }
    return 1;
}

std::optional<JpegFrameHeader> ReadJpegFrameHeader(std::span<const std::uint8_t> file) {
    JpegFrameHeader header;
    bool frameSeen = false;
    bool exifSeen = false;
    // Skips the two-byte start-of-image marker, which the caller is expected to have recognised.
    std::size_t at = 2;
    for (;;) {
        // Markers may be preceded by any number of fill bytes.
        const std::size_t markerStart = at;
        while (at < file.size() && file[at] == 0xFF) {
            ++at;
        }
        // At least one 0xFF must come before a marker code; anything else means that the segments
        // are out of step.
        if (at >= file.size() || at == markerStart) {
            return std::nullopt;
        }
        const std::uint8_t marker = file[at++];
        if (marker == kStartOfScan || marker == kEndOfImage) {
            break;
        }
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue;  // markers without a segment
        }
        if (file.size() - at < 2) {
            return std::nullopt;
        }
        const std::size_t length = Be16(&file[at]);
        // The length counts its own two bytes, so less than 2 is invalid, and a length of 17
        // leaves 15 bytes of content.
        if (length < 2 || file.size() - at < length) {
            return std::nullopt;
        }
        const std::span<const std::uint8_t> segment = file.subspan(at + 2, length - 2);
        // The first frame header wins, and likewise the first Exif block; later ones are stepped
        // over.
        if (IsFrameHeader(marker) && !frameSeen) {
            ReadFrameHeader(segment, marker, header);
            frameSeen = true;
        } else if (marker == kApp1 && !exifSeen && segment.size() >= kExifPrefix.size() &&
                   std::equal(kExifPrefix.begin(), kExifPrefix.end(), segment.begin())) {
            header.Orientation = ExifOrientation(segment.subspan(kExifPrefix.size()));
            exifSeen = true;
        }
        at += length;
    }
    if (!frameSeen) {
        return std::nullopt;
    }
    return header;
}

}  // namespace kestrin::cli
