/*
 * Writes an already packed picture as LVGL C source: a byte array followed by the descriptor that
 * points to it. The prologue has to come first in the output, because the array's declaration uses
 * the two attribute macros it provides. Bytes are copied as they are, with the line groups
 * deciding where lines break. When a picture has several layouts, they share one array, each
 * inside a preprocessor condition on the colour depth, so the build that compiles the file picks
 * its own.
 */
#include "write/lvgl_c_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "write/code_text.h"

namespace kestrin {

namespace {

// Values assembled in the output's buffer at a time: a row may be far longer.
constexpr std::size_t kValuesAtATime = 4096;
// A value advances the output by 5 bytes but is copied as 8, so a full batch needs slack for the
// last copy's padding as well as two bytes for the line end: 4096 * 5 + 8 + 2 = 20490.
static_assert(kValuesAtATime * 5 + 8 + 2 <= OutputFile::kReserveLimit);

// The bytes as lines of "0xHH," values, the very last without its comma.
void WriteDataLines(OutputFile& output, const std::vector<std::uint8_t>& bytes,
                    const std::vector<LvglLines>& lines) {
    // The groups must together cover all the bytes, since whatever lies beyond them is not
    // written. If the bytes run out first, the last line is simply shorter and the remaining lines
    // are skipped.
    const std::size_t size = bytes.size();
    std::size_t next = 0;
    for (const LvglLines& group : lines) {
        for (std::int64_t line = 0; line < group.Count && next < size; ++line) {
            std::size_t left = std::min(static_cast<std::size_t>(group.Length), size - next);
            while (left > 0) {
                const std::size_t count = std::min(left, kValuesAtATime);
                std::uint8_t* const start = output.Reserve(count * 5 + 8 + 2);
                std::uint8_t* out = start;
                for (std::size_t i = 0; i < count; ++i, out += 5) {
                    // Copies 8 bytes but moves on by 5, so the next value, or the line end,
                    // overwrites the zero padding. Padding after the batch's last value is left
                    // out by Commit, which gets the length up to `out`.
                    std::memcpy(out, kHexValues.text[bytes[next + i]], 8);
                }
                next += count;
                left -= count;
                // A line longer than one batch continues in the next pass without a break; with
                // Length 5000 the batches are 4096 and 904 values, and the line end follows the
                // second.
                if (left == 0) {
                    // Stepping back one byte lets the carriage return replace the last comma. This
                    // happens once per call, so each depth's layout ends without a comma whichever
                    // one is compiled.
                    if (next == size) {
                        --out;
                    }
                    *out++ = '\r';
                    *out++ = '\n';
                }
                output.Commit(static_cast<std::size_t>(out - start));
            }
        }
    }
}

std::string Upper(const std::string& name) {
    std::string upper = name;
    for (char& c : upper) {
        // The cast keeps bytes above 127 from reaching toupper as negative values, for which its
        // behaviour is undefined.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// Defines the macro as empty unless the build has already given it a meaning, so a project can
// still place or align the data through it.
void WriteAttribute(OutputFile& output, const std::string& attribute) {
    output.WriteLine("#ifndef " + attribute);
    output.WriteLine("#define " + attribute);
    output.WriteLine("#endif");
    output.WriteLine("");
}

// Joins the set flags as LVGL's constant names: both bits give "LV_IMAGE_FLAGS_PREMULTIPLIED |
// LV_IMAGE_FLAGS_COMPRESSED", and neither gives "0" so that the initialiser stays valid C. Other
// bits are ignored.
std::string FlagsText(std::uint16_t flags) {
    std::string text;
    if ((flags & kLvglPremultiplied) != 0) {
        text = "LV_IMAGE_FLAGS_PREMULTIPLIED";
    }
    if ((flags & kLvglCompressed) != 0) {
        text += text.empty() ? "LV_IMAGE_FLAGS_COMPRESSED" : " | LV_IMAGE_FLAGS_COMPRESSED";
    }
    return text.empty() ? "0" : text;
}

// The preprocessor condition of each of LVGL 8's colour depths.
const char* DepthCondition(LvglColorDepth depth) {
    // The conditions exclude one another, so at most one layout's bytes end up in the array; depth
    // 1 shares the byte-per-pixel layout of depth 8.
    switch (depth) {
        case LvglColorDepth::Depth8:
            return "#if LV_COLOR_DEPTH == 1 || LV_COLOR_DEPTH == 8";
        case LvglColorDepth::Depth16:
            return "#if LV_COLOR_DEPTH == 16 && LV_COLOR_16_SWAP == 0";
        case LvglColorDepth::Depth16Swap:
            return "#if LV_COLOR_DEPTH == 16 && LV_COLOR_16_SWAP != 0";
        case LvglColorDepth::Depth32:
            return "#if LV_COLOR_DEPTH == 32";
    }
    return "#if 1";
}

// LVGL 8's data size: in its pixel-size macros where the size follows the depth.
std::string Lvgl8DataSize(const LvglPicture& picture) {
    // Leaves the arithmetic to the C compiler, because the depth is not known when the file is
    // written: a 10 by 20 true colour picture gives "10 * 20 * LV_COLOR_SIZE / 8". Formats with a
    // single layout get its byte count as a number, palette included, so there must be a first
    // layout.
    const std::string pixels =
        std::to_string(picture.Width) + " * " + std::to_string(picture.Height);
    switch (picture.Format->Cf) {
        case LvglCf::TrueColor:
        case LvglCf::TrueColorChromaKeyed:
            return pixels + " * LV_COLOR_SIZE / 8";
        case LvglCf::TrueColorAlpha:
            return pixels + " * LV_IMG_PX_SIZE_ALPHA_BYTE";
        default:
            return std::to_string(picture.Layouts.front().Bytes.size());
    }
}

}  // namespace

// LVGL's header is included before the attribute defaults, so definitions that come from its
// configuration win over the empty ones.
void WriteLvglPrologue(OutputFile& output) {
    output.WriteLine("#if defined(LV_LVGL_H_INCLUDE_SIMPLE)");
    output.WriteLine("#include \"lvgl.h\"");
    output.WriteLine("#elif defined(LV_LVGL_H_INCLUDE_SYSTEM)");
    output.WriteLine("#include <lvgl.h>");
    output.WriteLine("#else");
    output.WriteLine("#include \"lvgl/lvgl.h\"");
    output.WriteLine("#endif");
    output.WriteLine("");
    WriteAttribute(output, "LV_ATTRIBUTE_MEM_ALIGN");
    WriteAttribute(output, "LV_ATTRIBUTE_LARGE_CONST");
}

void WriteLvglDescriptor(OutputFile& output, int version, const LvglPicture& picture) {
    const std::string& name = picture.Name;
    const std::string attribute = "LV_ATTRIBUTE_" + Upper(name);
    WriteAttribute(output, attribute);
    output.WriteLine("static const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST " + attribute +
                     " uint8_t " + name + "_map[] = {");
    // A single layout is written without a condition, and is then compiled at whatever depth the
    // build uses.
    const bool perDepth = picture.Layouts.size() > 1;
    for (const LvglPicture::Layout& layout : picture.Layouts) {
        if (perDepth) {
            output.WriteLine(DepthCondition(layout.Depth));
        }
        WriteDataLines(output, layout.Bytes, layout.Lines);
        if (perDepth) {
            output.WriteLine("#endif");
        }
    }
    output.WriteLine("};");
    output.WriteLine("");
    const std::string w = std::to_string(picture.Width);
    const std::string h = std::to_string(picture.Height);
    if (version == 9) {
        output.WriteLine("const lv_image_dsc_t " + name + " = {");
        output.WriteLine(std::string("    .header = {.magic = LV_IMAGE_HEADER_MAGIC, .cf = "
                                     "LV_COLOR_FORMAT_") +
                         picture.Format->Name + ", .flags = " + FlagsText(picture.Flags) +
                         ", .w = " + w + ", .h = " + h +
                         ", .stride = " + std::to_string(picture.Stride) + ", .reserved_2 = 0},");
        output.WriteLine("    .data_size = sizeof(" + name + "_map),");
        output.WriteLine("    .data = " + name + "_map,");
        output.WriteLine("    .reserved = NULL,");
        output.WriteLine("};");
    } else {
        output.WriteLine("const lv_img_dsc_t " + name + " = {");
        output.WriteLine(std::string("    .header.cf = LV_IMG_CF_") + picture.Format->Name + ",");
        output.WriteLine("    .header.always_zero = 0,");
        output.WriteLine("    .header.reserved = 0,");
        output.WriteLine("    .header.w = " + w + ",");
        output.WriteLine("    .header.h = " + h + ",");
        output.WriteLine("    .data_size = " + Lvgl8DataSize(picture) + ",");
        output.WriteLine("    .data = " + name + "_map,");
        output.WriteLine("};");
    }
    output.WriteLine("");
}

}  // namespace kestrin
