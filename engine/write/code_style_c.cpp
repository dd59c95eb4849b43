#include <algorithm>

#include "write/code_style.h"
#include "write/code_text.h"

namespace kestrin {

namespace {

// Elements of the longest bitmap's plane: the row every bitmap is padded to.
std::size_t LongestRow(const CollectedHeader& header, std::size_t planes) {
    std::size_t longest = 0;
    for (const CollectedBitmap& bitmap : header.Bitmaps) {
        longest = std::max(longest, bitmap.Bytes.size() / planes);
    }
    return header.Words ? longest / 2 : longest;
}

}  // namespace

void WriteCTable(OutputFile& output, const CollectedHeader& header) {
    const std::string& name = header.ArrayName;
    const std::size_t count = header.Bitmaps.size();
    const std::string rowMacro = name + (header.Words ? "_ROW_WORDS" : "_ROW_BYTES");
    const std::vector<std::string> planes = PlaneSuffixes(header.Format);
    const std::string guard = IncludeGuardName(name);
    output.WriteLine("#ifndef " + guard);
    output.WriteLine("#define " + guard);
    WritePrologue(output, static_cast<std::int64_t>(count), header.CreatedLine);
    WritePortableIncludes(output);
    output.WriteLine("#define " + name + "_COUNT " + std::to_string(count));
    output.WriteLine("#define " + rowMacro + " " +
                     std::to_string(LongestRow(header, planes.size())));
    // No table can have zero elements in C.
    if (count == 0) {
        output.WriteLine("#endif");
        return;
    }
    WriteSizeTables(output, name, header);
    // One palette a picture, as each picture has its row.
    if (IndexBits(header.Format) > 0) {
        output.WriteLine("static const " + PaletteElement(header) + " " + name + "_palette[" +
                         name + "_COUNT][" +
                         std::to_string(PaletteElements(header, header.Bitmaps.front())) +
                         "] PROGMEM = {");
        for (std::size_t i = 0; i < count; ++i) {
            output.WriteLine("{");
            WritePaletteLines(output, header, header.Bitmaps[i]);
            output.WriteLine(i + 1 == count ? "} };" : "},");
        }
    }
    // A panel of two planes has a table of each.
    for (std::size_t plane = 0; plane < planes.size(); ++plane) {
        output.WriteLine(std::string("static const ") + (header.Words ? "uint16_t " : "uint8_t ") +
                         name + planes[plane] + "[" + name + "_COUNT][" + rowMacro +
                         "] PROGMEM = {");
        // A shorter row's missing elements are zero, as C initialises them.
        const int perLine = DataValuesPerLine(header.Format, header.Words);
        for (std::size_t i = 0; i < count; ++i) {
            const CollectedBitmap& bitmap = header.Bitmaps[i];
            WriteCommentBlock(output, bitmap.Name, bitmap.Width, bitmap.Height, header.Format,
                              header.Order, header.Pages);
            output.WriteLine("{");
            WriteDataLines(output, PlaneBytes(bitmap, plane, planes.size()), perLine, header.Words);
            output.WriteLine(i + 1 == count ? "} };" : "},");
        }
    }
    output.WriteLine("#endif");
}

}  // namespace kestrin
