/*
 * Names LVGL pictures, compresses their bytes when asked, and writes them as C descriptors or as a
 * .bin file. Decoded pictures and undecoded input files both end in WriteLvglPicture. An
 * animation's names gather in the writer state: LvglDescriptorName starts the list at frame 1,
 * WriteLvglPicture adds each descriptor written, and WriteLvglFrames turns the list into an array.
 * Each picture must therefore be named before it is written, and the array must follow the last
 * frame.
 */
#include "write/lvgl_output.h"

#include "platform/output_naming.h"
#include "state/reject_input.h"
#include "state/run_texts.h"
#include "write/code_style.h"
#include "write/rle.h"
#include "write/writer_state.h"

namespace kestrin {

namespace {

constexpr int kRleMethod = 1;
constexpr int kLz4Method = 2;
constexpr std::int64_t kCompressedBytesPerLine = 32;

// RLE's blocks: a pixel's bytes, two for RGB565A8's planes, one below a byte.
int RleBlockBytes(const LvglFormat& format) {
    if (format.Pixel == LvglPixel::Rgb565A8) {
        return 2;
    }
    return (PixelBits(format.Pixel, format.Bits) + 7) / 8;
}

// Replaces the first layout's bytes with their compressed block, so the picture needs at least one
// layout. Any method but RLE goes to Lz4, which WriteLvglPicture has checked by then.
void Compress(RunState& run, LvglPicture& picture) {
    const LvglCompression method = run.options.Lvgl.Compression;
    LvglPicture::Layout& layout = picture.Layouts.front();
    const std::vector<std::uint8_t> compressed =
        method == LvglCompression::Rle ? RleEncode(layout.Bytes, RleBlockBytes(*picture.Format))
                                       : run.options.Lz4->Compress(layout.Bytes);
    // The size passed here is still the uncompressed one, since the assignment happens after the
    // call.
    layout.Bytes = LvglCompressedBlock(method == LvglCompression::Rle ? kRleMethod : kLz4Method,
                                       compressed, layout.Bytes.size());
    const auto rest = static_cast<std::int64_t>(layout.Bytes.size()) - 12;
    // The block's 12-byte header gets a line of its own. 100 bytes after it take (100 + 31) / 32 =
    // 4 lines, the last holding 4 bytes.
    layout.Lines = {
        {1, 12},
        {(rest + kCompressedBytesPerLine - 1) / kCompressedBytesPerLine, kCompressedBytesPerLine}};
    // Must be set before writing, because WriteBin copies the flags into the header.
    picture.Flags |= kLvglCompressed;
}

void WriteBin(RunState& run, const LvglPicture& picture) {
    OutputFile& output = run.output;
    const LvglFormat& format = *picture.Format;
    if (run.options.Lvgl.Version == 9) {
        const auto header =
            Lvgl9Header(format.Id, picture.Flags, picture.Width, picture.Height, picture.Stride);
        output.WriteBytes(header.data(), header.size());
    } else {
        const auto header = Lvgl8Header(format.Id, picture.Width, picture.Height);
        output.WriteBytes(header.data(), header.size());
    }
    // A .bin file holds the first layout only.
    const std::vector<std::uint8_t>& bytes = picture.Layouts.front().Bytes;
    output.WriteBytes(bytes.data(), bytes.size());
}

// `name`, or when taken name_2, name_3, ...; taken from then on.
std::string UnusedLvglName(RunState& run, const std::string& name) {
    std::string candidate = name;
    // The numbered names are looked up too, as another picture may already be called name_2.
    for (int n = 2; WriterOf(run).LvglNames.count(candidate) > 0; ++n) {
        candidate = name + "_" + std::to_string(n);
    }
    WriterOf(run).LvglNames.insert(candidate);
    return candidate;
}

}  // namespace

// Each call takes a name, so a second call for the same picture would return a different one.
std::string LvglDescriptorName(RunState& run) {
    const LvglOptions& lvgl = run.options.Lvgl;
    const std::string& arrayName = run.options.ArrayName;
    std::string stem;
    std::string name;
    // The array name can stand alone only when there is one picture. Otherwise, with array name
    // ui, frame 2 of logo has the stem ui_logo and the name ui_logo_2.
    if (lvgl.NameGiven && run.BitmapCount == 1) {
        stem = name = arrayName;
    } else {
        std::string picture = StemIdentifier(PictureNameOf(run.InputPath));
        if (picture.empty()) {
            picture = "image";
        }
        stem = lvgl.NameGiven ? arrayName + "_" + picture : picture;
        name = stem;
        if (run.FrameNumber > 0) {
            name += '_';
            name += std::to_string(run.FrameNumber);
        }
    }
    // The stem is kept without the frame's number for the name of the frames array, and names left
    // from an earlier animation are dropped.
    if (run.FrameNumber == 1) {
        WriterOf(run).LvglFramesStem = stem;
        WriterOf(run).LvglFrames.clear();
    }
    return UnusedLvglName(run, name);
}

void WriteLvglPicture(RunState& run, LvglPicture& picture) {
    const int version = run.options.Lvgl.Version;
    // A front end without LZ4 refuses the option before the run; this keeps
    // any other from reaching a compressor it does not have.
    if (run.options.Lvgl.Compression == LvglCompression::Lz4 && run.options.Lz4 == nullptr) {
        RejectInput(run, kNoLz4Box, kInputFormatError, kNoLz4Line);
        return;
    }
    // For other versions the option has no effect here and the bytes are written as they are.
    if (version == 9 && run.options.Lvgl.Compression != LvglCompression::None) {
        Compress(run, picture);
    }
    run.output.RequireOpen();
    if (run.HeaderMode) {
        WriteLvglDescriptor(run.output, version, picture);
        if (run.FrameNumber > 0) {
            WriterOf(run).LvglFrames.push_back(picture.Name);
        }
    } else {
        WriteBin(run, picture);
    }
}

void WriteLvglFrames(RunState& run) {
    WriterState& writer = WriterOf(run);
    if (!run.HeaderMode || writer.LvglFrames.empty()) {
        return;
    }
    // This name goes through the same check, since a picture's descriptor may already have it.
    const std::string name = UnusedLvglName(run, writer.LvglFramesStem + "_frames");
    std::string all;
    for (const std::string& frame : writer.LvglFrames) {
        // Two frames give "&walk_1, &walk_2".
        all += (all.empty() ? "&" : ", &") + frame;
    }
    // Not const itself: lv_animimg_set_src takes `const void * dsc[]`.
    run.output.WriteLine("const void * " + name + "[" + std::to_string(writer.LvglFrames.size()) +
                         "] = {" + all + "};");
    run.output.WriteLine("");
    // Emptied so that a second call does not write the same array again.
    writer.LvglFrames.clear();
}

// The format option must be set, as it is read without a check. No size or stride is filled in,
// because the input is not decoded.
void WriteLvglFileBytes(RunState& run) {
    LvglPicture picture;
    picture.Format = &LvglFormatOf(*run.options.Lvgl.Cf);
    picture.Name = LvglDescriptorName(run);
    LvglPicture::Layout layout;
    layout.Bytes = WriterOf(run).FileBytes;
    layout.Lines = {
        {(static_cast<std::int64_t>(layout.Bytes.size()) + kCompressedBytesPerLine - 1) /
             kCompressedBytesPerLine,
         kCompressedBytesPerLine}};
    picture.Layouts.push_back(std::move(layout));
    run.feedback.AppendLog(kWritingOutputLine);
    ++run.Report.Frames;
    run.Report.Format = picture.Format->Name;
    // Counts the input's own bytes; WriteLvglPicture may still compress the layout's copy.
    run.Report.DataBytes += static_cast<std::int64_t>(WriterOf(run).FileBytes.size());
    WriteLvglPicture(run, picture);
}

}  // namespace kestrin
