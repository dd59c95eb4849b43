/*
 * Writes a header in which every picture has C arrays of its own, followed by pointer tables that
 * reach those arrays by index. WriteEachArrays first has ArrayNames settle a distinct name for
 * each bitmap, built on StemIdentifier, and then uses that list twice: to define the arrays and to
 * fill the tables. The list runs parallel to header.Bitmaps, so both have to be walked in the same
 * order. Output is sequential: the tables name arrays and a count macro that must already stand
 * above them.
 */
#include <set>

#include "write/code_style.h"
#include "write/code_text.h"

namespace kestrin {

namespace {

bool IsIdentifierCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Every bitmap's own array name: a frame of an animation gets its number,
// as its comment does; a name met before gets _2, then _3; the names of the
// tables count as met.
std::vector<std::string> ArrayNames(const CollectedHeader& header) {
    const std::string& name = header.ArrayName;
    // Reserved whatever the format, so _size and _palette are refused as picture names even in a
    // header that writes no such table.
    std::set<std::string> taken = {name + "_COUNT", name + "_width", name + "_height",
                                   name + "_size", name + "_palette"};
    if (header.Delays) {
        taken.insert(name + "_delays");
    }
    // An index format's picture has a second array, its name + _palette; a
    // two-plane panel's picture has its name + _black and + _color, and the
    // arrays of them all are the name's.
    const bool palettes = IndexBits(header.Format) > 0;
    std::vector<std::string> suffixes = PlaneSuffixes(header.Format);
    // A one-plane format has the single suffix "", which reserves the bare array name for the
    // pointer table.
    for (const std::string& suffix : suffixes) {
        taken.insert(name + suffix);
    }
    // Added only after the loop above, since the header's own _palette name is in the set from the
    // start.
    if (palettes) {
        suffixes.push_back("_palette");
    }
    const auto isTaken = [&](const std::string& candidate) {
        if (taken.count(candidate) > 0) {
            return true;
        }
        // The derived names are tested too, because a clash can come from either side. With an
        // index format and the array name img, a stem a_palette met first takes img_a_palette; a
        // later stem a finds img_a free but its palette's name gone, and becomes img_a_2.
        for (const std::string& suffix : suffixes) {
            if (taken.count(candidate + suffix) > 0) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::string> names;
    for (const CollectedBitmap& bitmap : header.Bitmaps) {
        std::string first = name + "_" + StemIdentifier(bitmap.Stem);
        if (bitmap.Frame > 0) {
            // Appended piece by piece: GCC 12 warns of an overlapping copy otherwise.
            first += '_';
            first += std::to_string(bitmap.Frame);
        }
        std::string candidate = first;
        // Each try starts again from `first`, so a third a is img_a_3 and not img_a_2_3. A number
        // can itself be met before: after two stems a, a stem a_2 becomes img_a_2_2.
        for (int n = 2; isTaken(candidate); ++n) {
            candidate = first + "_" + std::to_string(n);
        }
        taken.insert(candidate);
        for (const std::string& suffix : suffixes) {
            taken.insert(candidate + suffix);
        }
        names.push_back(candidate);
    }
    return names;
}

}  // namespace

// Turns a file's stem into identifier characters: "2nd-icon" gives _2nd_icon, and an empty stem
// gives an empty string. Different stems may give the same result, as a-b and a.b do; ArrayNames
// tells them apart.
std::string StemIdentifier(const std::string& stem) {
    // A leading digit would not start an identifier.
    std::string identifier = !stem.empty() && stem[0] >= '0' && stem[0] <= '9' ? "_" : "";
    for (std::size_t i = 0; i < stem.size(); ++i) {
        const auto c = static_cast<unsigned char>(stem[i]);
        // A character of several UTF-8 bytes becomes one _.
        if (c >= 0x80 && c < 0xC0 && i > 0 && static_cast<unsigned char>(stem[i - 1]) >= 0x80) {
            // Only a continuation byte that follows another non-ASCII byte is dropped: "naïve"
            // gives na_ve, while a stray one after an ASCII character still becomes an underscore.
            continue;
        }
        identifier += IsIdentifierCharacter(c) ? static_cast<char>(c) : '_';
    }
    return identifier;
}

void WriteEachArrays(OutputFile& output, const CollectedHeader& header) {
    const std::string& name = header.ArrayName;
    const std::size_t count = header.Bitmaps.size();
    const std::string element = header.Words ? "uint16_t" : "uint8_t";
    const std::vector<std::string> names = ArrayNames(header);
    const int perLine = DataValuesPerLine(header.Format, header.Words);
    const std::string guard = IncludeGuardName(name);
    output.WriteLine("#ifndef " + guard);
    output.WriteLine("#define " + guard);
    const bool palettes = IndexBits(header.Format) > 0;
    const std::vector<std::string> planes = PlaneSuffixes(header.Format);
    WritePrologue(output, static_cast<std::int64_t>(count), header.CreatedLine);
    WritePortableIncludes(output);
    for (std::size_t i = 0; i < count; ++i) {
        const CollectedBitmap& bitmap = header.Bitmaps[i];
        WriteCommentBlock(output, bitmap.Name, bitmap.Width, bitmap.Height, header.Format,
                          header.Order, header.Pages);
        for (std::size_t plane = 0; plane < planes.size(); ++plane) {
            const std::span<const std::uint8_t> bytes = PlaneBytes(bitmap, plane, planes.size());
            // Has to agree with the number of values WriteDataLines prints, which also leaves out
            // an odd last byte when it writes words.
            const std::size_t elements = header.Words ? bytes.size() / 2 : bytes.size();
            output.WriteLine("static const " + element + " " + names[i] + planes[plane] + "[" +
                             std::to_string(elements) + "] PROGMEM = {");
            WriteDataLines(output, bytes, perLine, header.Words);
            output.WriteLine("};");
        }
        if (palettes) {
            output.WriteLine("static const " + PaletteElement(header) + " " + names[i] +
                             "_palette[" + std::to_string(PaletteElements(header, bitmap)) +
                             "] PROGMEM = {");
            WritePaletteLines(output, header, bitmap);
            output.WriteLine("};");
        }
    }
    // Stands before the size and pointer tables because they take this macro as their length.
    output.WriteLine("#define " + name + "_COUNT " + std::to_string(count));
    // No table can have zero elements in C.
    if (count == 0) {
        output.WriteLine("#endif");
        return;
    }
    WriteSizeTables(output, name, header);
    for (const std::string& plane : planes) {
        std::string all;
        for (const std::string& each : names) {
            all += (all.empty() ? "" : ", ") + each + plane;
        }
        // The table has no PROGMEM, so on AVR its pointers sit in RAM and are read plainly, while
        // the data they point to is in flash and needs the pgm_read functions.
        output.WriteLine("static const " + element + " *const " + name + plane + "[" + name +
                         "_COUNT] = {" + all + "};");
    }
    if (palettes) {
        std::string allPalettes;
        for (const std::string& each : names) {
            allPalettes += (allPalettes.empty() ? "" : ", ") + each + "_palette";
        }
        output.WriteLine("static const " + PaletteElement(header) + " *const " + name +
                         "_palette[" + name + "_COUNT] = {" + allPalettes + "};");
    }
    output.WriteLine("#endif");
}

}  // namespace kestrin
