#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/output_file.h"
#include "state/collected_bitmaps.h"

namespace kestrin {

// The pieces of C text that the header styles share.

// The three opening lines of every header but an X11 bitmap.
void WritePrologue(OutputFile& output, std::int64_t bitmapCount, const std::string& createdLine);

// The comment block that names a bitmap and gives its size and format.
void WriteCommentBlock(OutputFile& output, const std::string& name, std::int32_t width,
                       std::int32_t height, PixelFormat format);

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

// The tables of every picture's width and height, or of every file's size
// for the file format, each of NAME_COUNT elements.
void WriteSizeTables(OutputFile& output, const std::string& name, const CollectedHeader& header);

}  // namespace kestrin
