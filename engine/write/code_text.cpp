/*
 * Builds the pieces of C source that the header writers put together: guards, comments, data lines
 * and initialiser lists. The functions keep no state between calls; they return a string or append
 * lines to the output, so the order of the finished header rests with the caller. Pixels and
 * palettes both go through WriteDataLines, and the per-picture tables through ListOf. The
 * functions that give element types and counts must agree with what the line writers print, as the
 * callers declare their arrays from them.
 */
#include "write/code_text.h"

#include <algorithm>
#include <functional>

namespace kestrin {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Calls `value` once per bitmap in header order, so entry i of each list belongs to picture i. The
// 64-bit result lets widths, byte counts and delays share it; without bitmaps it returns "{}".
std::string ListOf(const CollectedHeader& header,
                   const std::function<std::int64_t(const CollectedBitmap&)>& value) {
    std::string list = "{";
    for (const CollectedBitmap& bitmap : header.Bitmaps) {
        if (list.size() > 1) {
            list += ", ";
        }
        list += std::to_string(value(bitmap));
    }
    list += '}';
    return list;
}

// Longer delays than a 16-bit table holds are its longest: over a minute,
// which no player tells apart.
std::string DelayList(const CollectedHeader& header) {
    return ListOf(header, [](const CollectedBitmap& bitmap) {
        return std::min<std::int64_t>(bitmap.DelayMs, 65535);
    });
}

}  // namespace

void WritePrologue(OutputFile& output, std::int64_t bitmapCount, const std::string& createdLine) {
    output.WriteLine("/* HEADERFILE CONTAINING " + std::to_string(bitmapCount) + " BITMAPS */");
    output.WriteLine(createdLine);
    output.WriteLine(" ");
}

std::string FormatComment(PixelFormat format, BitOrder order, bool pages) {
    std::string line = FormatCommentLine(format);
    // An index's bits keep their order unnamed, as they always have.
    const bool packed = TraitsOf(format).Packed && !TraitsOf(format).Indexed;
    // Formats that are not packed have no bit order to tell, and rows with the highest bit
    // leftmost are the default that goes unnamed.
    if (!packed || (!pages && order == BitOrder::Msb)) {
        return line;
    }
    // Pages have no default order of their own: it is named whenever they are.
    std::string layout = pages ? ", vertical pages" : "";
    layout += order == BitOrder::Lsb ? ", lsb first" : ", msb first";
    // Inserts before the last three characters, the blank and the comment's closing mark, so the
    // format's line has to end with them. Rows with the lowest bit first add ", lsb first"; pages
    // add ", vertical pages" and then either order.
    line.insert(line.size() - 3, layout);
    return line;
}

std::string IncludeGuardName(const std::string& arrayName) {
    std::string name;
    for (char c : arrayName) {
        // Only ASCII letters change, whatever the locale: logo_a gives LOGO_A_H.
        name += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return name + "_H";
}

void WriteCommentBlock(OutputFile& output, const std::string& name, std::int32_t width,
                       std::int32_t height, PixelFormat format, BitOrder order, bool pages) {
    output.WriteLine("/* BITMAP \"" + name + "\" */");
    // A file's bytes have no pixels: its size is their count.
    if (format == PixelFormat::File) {
        // Widened before the multiplication, which would otherwise be done in 32 bits.
        output.WriteLine("/* SIZE : " + std::to_string(std::int64_t{width} * height) + " BYTES */");
    } else {
        output.WriteLine("/* SIZE : X=" + std::to_string(width) + " Y=" + std::to_string(height) +
                         " PIXEL */");
    }
    output.WriteLine(FormatComment(format, order, pages));
}

void WritePortableIncludes(OutputFile& output) {
    output.WriteLine("#include <stdint.h>");
    output.WriteLine("#if defined(__AVR__)");
    output.WriteLine("#include <avr/pgmspace.h>");
    // Off AVR, a PROGMEM that the platform's own headers have already defined is kept; only a
    // missing one is defined as empty.
    output.WriteLine("#elif !defined(PROGMEM)");
    output.WriteLine("#define PROGMEM");
    output.WriteLine("#endif");
}

void WriteDataLines(OutputFile& output, std::span<const std::uint8_t> bytes, int perLine,
                    bool words) {
    const std::size_t step = words ? 2 : 1;
    std::string line;
    int onLine = 0;
    // With words, an odd last byte has no partner and is left out. Empty input writes no line at
    // all.
    for (std::size_t i = 0; i + step <= bytes.size(); i += step) {
        line += "0x";
        for (std::size_t b = i; b < i + step; ++b) {
            line += kHexDigits[bytes[b] >> 4];
            line += kHexDigits[bytes[b] & 15];
        }
        // True when no whole value follows. For five bytes as words, i = 0 gives 4 > 5, so a comma
        // follows; i = 2 gives 6 > 5, so that word is the last and the fifth byte is dropped.
        const bool last = i + 2 * step > bytes.size();
        if (!last) {
            line += ',';
        }
        // The count is raised first, on every value. A last value that also fills its line is
        // written once, with no empty line after it.
        if (++onLine == perLine || last) {
            output.WriteLine(line);
            line.clear();
            onLine = 0;
        }
    }
}

int DataValuesPerLine(PixelFormat format, bool words) {
    return words ? 10 : ValuesPerLine(format);
}

std::string WidthList(const CollectedHeader& header) {
    return ListOf(header, [](const CollectedBitmap& bitmap) { return bitmap.Width; });
}

std::string HeightList(const CollectedHeader& header) {
    return ListOf(header, [](const CollectedBitmap& bitmap) { return bitmap.Height; });
}

std::string SizeList(const CollectedHeader& header) {
    return ListOf(header, [](const CollectedBitmap& bitmap) {
        return static_cast<std::int64_t>(bitmap.Bytes.size());
    });
}

std::string PaletteElement(const CollectedHeader& header) {
    return header.PaletteFormat == PixelFormat::Rgb888 ? "uint8_t" : "uint16_t";
}

// Array elements, not colours: 256 colours are 768 elements as rgb888 bytes but 256 as RGB565
// words, whose 512 bytes are halved.
std::size_t PaletteElements(const CollectedHeader& header, const CollectedBitmap& bitmap) {
    return header.PaletteFormat == PixelFormat::Rgb888 ? bitmap.Palette.size()
                                                       : bitmap.Palette.size() / 2;
}

void WritePaletteLines(OutputFile& output, const CollectedHeader& header,
                       const CollectedBitmap& bitmap) {
    const bool words = header.PaletteFormat != PixelFormat::Rgb888;
    // Ten colours a line either way: ten words, or thirty bytes of R, G and B.
    WriteDataLines(output, bitmap.Palette, words ? 10 : 30, words);
}

std::vector<std::string> PlaneSuffixes(PixelFormat format) {
    if (IsPanel(format) && PanelOf(format).Planes == 2) {
        return {"_black", "_color"};
    }
    // One empty suffix, not an empty list: callers loop over the suffixes to write the pixels and
    // divide by their number.
    return {""};
}

// Returns a view into bitmap.Bytes, valid only while that vector lives unchanged. `planes` must
// not be zero. With 9600 bytes in two planes, plane 1 is the 4800 bytes from offset 4800.
std::span<const std::uint8_t> PlaneBytes(const CollectedBitmap& bitmap, std::size_t plane,
                                         std::size_t planes) {
    const std::size_t size = bitmap.Bytes.size() / planes;
    return std::span<const std::uint8_t>(bitmap.Bytes).subspan(plane * size, size);
}

// Needs the NAME_COUNT macro written before it, and at least one bitmap, since an empty list would
// declare a table of no elements.
void WriteSizeTables(OutputFile& output, const std::string& name, const CollectedHeader& header) {
    if (header.Format == PixelFormat::File) {
        // 32 bits wide, as a file's size soon passes the 65535 that the uint16_t tables can hold.
        output.WriteLine("static const uint32_t " + name + "_size[" + name +
                         "_COUNT] = " + SizeList(header) + ";");
    } else {
        output.WriteLine("static const uint16_t " + name + "_width[" + name +
                         "_COUNT] = " + WidthList(header) + ";");
        output.WriteLine("static const uint16_t " + name + "_height[" + name +
                         "_COUNT] = " + HeightList(header) + ";");
    }
    if (header.Delays) {
        output.WriteLine("static const uint16_t " + name + "_delays[" + name +
                         "_COUNT] = " + DelayList(header) + ";");
    }
}

}  // namespace kestrin
