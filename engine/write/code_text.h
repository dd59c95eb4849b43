#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/output_file.h"
#include "state/collected_bitmaps.h"

namespace kestrin {

// The pieces of C text that the header styles share.

// "0xHH," for every byte value, padded to eight bytes so that a value is one
// eight-byte copy; the next value's copy overwrites the padding. The writers
// that assemble long data lines in the output's buffer share it.
struct HexValues {
    char text[256][8];
    constexpr HexValues() : text{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int value = 0; value < 256; ++value) {
            text[value][0] = '0';
            text[value][1] = 'x';
            text[value][2] = digits[value >> 4];
            text[value][3] = digits[value & 15];
            text[value][4] = ',';
        }
    }
};
inline constexpr HexValues kHexValues;

// The three opening lines of every header but an X11 bitmap.
void WritePrologue(OutputFile& output, std::int64_t bitmapCount, const std::string& createdLine);

// The comment block that names a bitmap and gives its size and format; a
// packed format's comment names a layout other than rows, leftmost pixel
// highest.
void WriteCommentBlock(OutputFile& output, const std::string& name, std::int32_t width,
                       std::int32_t height, PixelFormat format, BitOrder order = BitOrder::Msb,
                       bool pages = false);

// The FORMAT comment line of a format in a layout.
std::string FormatComment(PixelFormat format, BitOrder order, bool pages);

// The include guard's macro of a header whose array is `arrayName`.
std::string IncludeGuardName(const std::string& arrayName);

// Makes the header compile for AVR (flash through <avr/pgmspace.h>) and for
// every other C or C++ compiler.
void WritePortableIncludes(OutputFile& output);

// A bitmap's bytes as data lines of "0xHH," (or "0xHHHH," of big-endian byte
// pairs with `words`), `perLine` values a line; its last value has no comma.
void WriteDataLines(OutputFile& output, std::span<const std::uint8_t> bytes, int perLine,
                    bool words);

// The values of a bitmap's data lines: ten pixels, ten words or ten bytes of
// a packed format, 30 bytes of rgb888 or 20 of rgb565.
int DataValuesPerLine(PixelFormat format, bool words);

// "{a, b, c}" of the bitmaps' widths, heights or byte counts.
std::string WidthList(const CollectedHeader& header);
std::string HeightList(const CollectedHeader& header);
std::string SizeList(const CollectedHeader& header);

// An index format's palette as C: `static const uint16_t` RGB565 words, or
// `uint8_t` R, G, B bytes, ten entries a line. PROGMEM like the pixels:
// three palettes of 256 entries would fill an ATmega328P's RAM, and the
// libraries that take a const palette (TFT_eSPI's createPalette) read it
// with pgm_read_word, which is a plain read where PROGMEM is empty.
std::string PaletteElement(const CollectedHeader& header);
std::size_t PaletteElements(const CollectedHeader& header, const CollectedBitmap& bitmap);
void WritePaletteLines(OutputFile& output, const CollectedHeader& header,
                       const CollectedBitmap& bitmap);

// The names a picture's planes add to its array's name: none for one
// plane, "_black" and "_color" for a two-plane panel's, as GxEPD2 calls them.
std::vector<std::string> PlaneSuffixes(PixelFormat format);
// Plane `plane` of a bitmap's bytes, which hold its planes one after the other.
std::span<const std::uint8_t> PlaneBytes(const CollectedBitmap& bitmap, std::size_t plane,
                                         std::size_t planes);

// The tables of every picture's width and height, or of every file's size
// for the file format, each of NAME_COUNT elements; with every frame of
// animations asked for, the table of how long each one shows (ms).
void WriteSizeTables(OutputFile& output, const std::string& name, const CollectedHeader& header);

}  // namespace kestrin
