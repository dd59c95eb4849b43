#include <algorithm>

#include "write/code_style.h"
#include "write/code_text.h"

namespace kestrin {

namespace {

// Elements of the longest bitmap: the row every bitmap is padded to.
std::size_t LongestRow(const CollectedHeader& header) {
    std::size_t longest = 0;
    for (const CollectedBitmap& bitmap : header.Bitmaps) {
        longest = std::max(longest, bitmap.Bytes.size());
    }
    return header.Words ? longest / 2 : longest;
}

}  // namespace

void WriteCTable(OutputFile& output, const CollectedHeader& header) {
    const std::string& name = header.ArrayName;
    const std::size_t count = header.Bitmaps.size();
    const std::string rowMacro = name + (header.Words ? "_ROW_WORDS" : "_ROW_BYTES");
    WritePrologue(output, static_cast<std::int64_t>(count), header.CreatedLine);
    WritePortableIncludes(output);
    output.WriteLine("#define " + name + "_COUNT " + std::to_string(count));
    output.WriteLine("#define " + rowMacro + " " + std::to_string(LongestRow(header)));
    // No table can have zero elements in C.
    if (count == 0) {
        return;
    }
    WriteSizeTables(output, name, header);
    output.WriteLine(std::string("static const ") + (header.Words ? "uint16_t " : "uint8_t ") +
                     name + "[" + name + "_COUNT][" + rowMacro + "] PROGMEM = {");
    // A shorter row's missing elements are zero, as C initialises them.
    const int perLine = DataValuesPerLine(header.Format, header.Words);
    for (std::size_t i = 0; i < count; ++i) {
        const CollectedBitmap& bitmap = header.Bitmaps[i];
        WriteCommentBlock(output, bitmap.Name, bitmap.Width, bitmap.Height, header.Format);
        output.WriteLine("{");
        WriteDataLines(output, bitmap.Bytes, perLine, header.Words);
        output.WriteLine(i + 1 == count ? "} };" : "},");
    }
}

}  // namespace kestrin
