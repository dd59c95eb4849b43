/*
 * Writes the header style in which each bitmap has an array of its own, followed by the count, the
 * size tables and a table of pointers to the arrays. The array names are settled before anything
 * is written, because the definitions and the pointer table must agree on them. Names, bitmaps and
 * table entries share one order, so a single index selects a bitmap's pointer and its sizes alike.
 */
#include <set>

#include "write/code_style.h"
#include "write/code_text.h"

namespace kestrin {

namespace {

bool IsIdentifierCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// Every bitmap's own array name: a stem met before gets _2, then _3; the
// names of the tables count as met.
std::vector<std::string> ArrayNames(const CollectedHeader& header) {
    const std::string& name = header.ArrayName;
    // All four are reserved whatever the format, so with the array name "bitmaps" a stem "width"
    // gives bitmaps_width_2.
    std::set<std::string> taken = {name + "_COUNT", name + "_width", name + "_height",
                                   name + "_size"};
    std::vector<std::string> names;
    for (const CollectedBitmap& bitmap : header.Bitmaps) {
        const std::string first = name + "_" + StemIdentifier(bitmap.Stem);
        std::string candidate = first;
        // Candidates are tested against every name given so far, suffixed ones included: stems a,
        // a, a_2 become bitmaps_a, bitmaps_a_2, bitmaps_a_2_2.
        for (int n = 2; taken.count(candidate) > 0; ++n) {
            candidate = first + "_" + std::to_string(n);
        }
        taken.insert(candidate);
        names.push_back(candidate);
    }
    return names;
}

}  // namespace

std::string StemIdentifier(const std::string& stem) {
    // A leading digit would not start an identifier.
    std::string identifier = !stem.empty() && stem[0] >= '0' && stem[0] <= '9' ? "_" : "";
    for (std::size_t i = 0; i < stem.size(); ++i) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // miss the range test below.
        const auto c = static_cast<unsigned char>(stem[i]);
        // A character of several UTF-8 bytes becomes one _.
        if (c >= 0x80 && c < 0xC0 && i > 0 && static_cast<unsigned char>(stem[i - 1]) >= 0x80) {
            continue;
        }
        // For example "2é.x" becomes "_2__x": one _ before the digit, one for the two bytes of é,
        // one for the dot.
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
    WritePrologue(output, static_cast<std::int64_t>(count), header.CreatedLine);
    WritePortableIncludes(output);
    for (std::size_t i = 0; i < count; ++i) {
        const CollectedBitmap& bitmap = header.Bitmaps[i];
        // Bytes holds two bytes for each 16-bit element, so 24 bytes declare 12 words.
        const std::size_t elements = header.Words ? bitmap.Bytes.size() / 2 : bitmap.Bytes.size();
        WriteCommentBlock(output, bitmap.Name, bitmap.Width, bitmap.Height, header.Format);
        output.WriteLine("static const " + element + " " + names[i] + "[" +
                         std::to_string(elements) + "] PROGMEM = {");
        WriteDataLines(output, bitmap.Bytes, perLine, header.Words);
        output.WriteLine("};");
    }
    // Must precede the tables, whose dimensions use this macro.
    output.WriteLine("#define " + name + "_COUNT " + std::to_string(count));
    // No table can have zero elements in C.
    if (count == 0) {
        return;
    }
    WriteSizeTables(output, name, header);
    std::string all;
    for (const std::string& each : names) {
        all += (all.empty() ? "" : ", ") + each;
    }
    output.WriteLine("static const " + element + " *const " + name + "[" + name + "_COUNT] = {" +
                     all + "};");
}

}  // namespace kestrin
