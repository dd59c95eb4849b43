#include "write/code_style.h"

namespace kestrin {

namespace {

constexpr int kValuesPerLine = 12;

void Write(OutputFile& output, const std::string& text) {
    output.WriteBytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

}  // namespace

// Laid out as X11 writes its bitmap files: line feeds only, lowercase hex,
// twelve values a line indented by three spaces, the brace after the last.
// No const: ImageMagick refuses a file that has it.
void WriteXbm(OutputFile& output, const CollectedHeader& header) {
    if (header.Bitmaps.empty()) {
        return;
    }
    const CollectedBitmap& bitmap = header.Bitmaps.front();
    const std::string& name = header.ArrayName;
    std::string text = "#define " + name + "_width " + std::to_string(bitmap.Width) + "\n" +
                       "#define " + name + "_height " + std::to_string(bitmap.Height) + "\n" +
                       "static unsigned char " + name + "_bits[] = {";
    constexpr char kDigits[] = "0123456789abcdef";
    const std::vector<std::uint8_t>& bytes = bitmap.Bytes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text += i % kValuesPerLine == 0 ? "\n   " : " ";
        text += "0x";
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
        if (i + 1 < bytes.size()) {
            text += ',';
        }
    }
    text += "};\n";
    Write(output, text);
}

}  // namespace kestrin
