#include "write/output_writer.h"

#include <cerrno>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "platform/date_time_text.h"
#include "platform/io_error.h"
#include "platform/output_naming.h"
#include "platform/same_file.h"
#include "state/pixel_rows.h"
#include "state/reject_input.h"
#include "state/run_texts.h"
#include "write/code_style.h"
#include "write/code_text.h"
#include "write/lvgl_c_file.h"
#include "write/pack.h"
#include "write/writer_state.h"

namespace kestrin {

namespace {

constexpr int kPixelsPerLine = 10;
constexpr std::size_t kInputsCheckedWithoutPump = 256;
constexpr std::int64_t kPixelsPerPump = 16;
// Without pumps: the longest run of pixels handed to a writer at once.
constexpr std::int64_t kPixelsPerRun = 1024;
// The most values on one data line, in any format.
constexpr int kMostValuesPerLine = 30;

// The styles that need every input read before their first line.
bool WritesAtClose(const RunState& run) {
    return run.options.Layout.Style != CodeStyle::Arduino;
}

std::string PictureNameOfInput(const RunState& run) {
    return run.options.PictureNameFor ? run.options.PictureNameFor(run.InputPath)
                                      : PictureNameOf(run.InputPath);
}

std::string BitmapCommentName(const RunState& run) {
    std::string name = run.options.NamesWithoutExtension() || run.options.PictureNameFor
                           ? PictureNameOfInput(run)
                           : BitmapNameOf(run.InputPath);
    // Only a run that takes every frame numbers them; a first frame alone is the picture.
    if (run.FrameNumber > 0) {
        // Appended piece by piece: GCC 12 warns of an overlapping copy otherwise.
        name += '#';
        name += std::to_string(run.FrameNumber);
    }
    return name;
}

}  // namespace

bool OpenOutput(RunState& run, const std::string& OutputPath, std::int32_t inputCount) {
    if (IsPathTooLong(OutputPath)) {
        throw IoError(io_code::kInvalidFileName, OutputPath);
    }
    // An output that is one of the run's own inputs would be emptied before
    // it is read: it is treated as a file that cannot be created.
    bool created = false;
    run.output.ShowAs(OutputPath);
    // Comparing a long list takes a system call an input: the front end is
    // kept alive meanwhile, pumped as often as while pixels are read. A short
    // list takes no time and pumps nothing.
    std::function<void()> meanwhile;
    if (run.Inputs.size() > kInputsCheckedWithoutPump) {
        meanwhile = [&run] { run.feedback.PumpMessages(); };
    }
    // Inputs read from elsewhere are compared where they are read.
    std::vector<std::string> readingPaths;
    std::span<const std::string> inputs = run.Inputs;
    if (run.options.ReadingPathFor) {
        for (const std::string& input : run.Inputs) {
            readingPaths.push_back(input.empty() ? input : run.options.ReadingPathFor(input));
        }
        inputs = readingPaths;
    }
    const bool namesAnInput = NamesOneOf(OutputPath, inputs, meanwhile);
    if (!namesAnInput) {
        const auto& creationPathFor = run.options.CreationPathFor;
        const std::string creationPath = creationPathFor ? creationPathFor(OutputPath) : OutputPath;
        errno = 0;
        created = run.output.Create(creationPath);
        // A name the system cannot take is a bad name, not a blocked file.
        if (!created && errno == ENAMETOOLONG && !run.options.SystemReasonText()) {
            throw IoError(io_code::kInvalidFileName, OutputPath);
        }
    }
    // A front end that words its refusals ends the run here, in either
    // output type, with the system's reason.
    if (!created && run.options.SystemReasonText()) {
        if (namesAnInput) {
            throw IoError(io_code::kFileNotOpen, OutputPath);
        }
        throw native::SystemError(run.output.CreateError(), OutputPath);
    }
    WriterState& writer = WriterOf(run);
    writer.DeclarationWritten = false;
    writer.RowSize = 0;
    writer.ArrayClosed = false;
    writer.LvglNames.clear();
    if (run.options.Lvgl.Version != 0) {
        if (run.HeaderMode) {
            WriteLvglPrologue(run.output);
        }
        return created;
    }
    if (run.HeaderMode) {
        const auto& createdAt = run.options.CreatedUtcSeconds;
        const std::string createdLine =
            "/* CREATED :  " + (createdAt ? UtcDateTimeText(*createdAt) : CurrentDateTimeText()) +
            " */";
        if (WritesAtClose(run)) {
            const PackLayout layout = PackLayoutOf(run);
            writer.Collected = {run.options.ArrayName, run.Format, run.options.Layout.Words,
                                createdLine,           {},         layout.Order,
                                layout.Pages};
            writer.Collected.PaletteFormat = run.options.Layout.PaletteFormat;
            writer.Collected.Delays = run.options.Picture.AllFrames;
        } else {
            WritePrologue(run.output, inputCount, createdLine);
        }
    }
    return created;
}

std::int64_t BitmapRowBytes(const RunState& run) {
    const PackLayout layout = PackLayoutOf(run);
    return PaletteBytes(layout) + PackedBytes(layout, run.info.Width, run.info.Height);
}

bool CheckBitmapFitsRow(RunState& run) {
    if (WritesAtClose(run) || !WriterOf(run).DeclarationWritten ||
        BitmapRowBytes(run) <= WriterOf(run).RowSize) {
        return true;
    }
    // A longer row would be cut short by a C compiler and refused by a C++ one.
    RejectInput(run, kLargerThanFirstBox, kInputFormatError, kLargerThanFirstLine);
    return false;
}

void WriteArrayDeclaration(RunState& run) {
    if (WritesAtClose(run)) {
        return;
    }
    WriterOf(run).RowSize = BitmapRowBytes(run);
    run.output.WriteLine("const PROGMEM byte " + run.options.ArrayName + "[][" +
                         std::to_string(WriterOf(run).RowSize) + "] = {");
    WriterOf(run).DeclarationWritten = true;
}

void WriteBitmapComment(RunState& run) {
    if (WritesAtClose(run)) {
        return;
    }
    const PackLayout layout = PackLayoutOf(run);
    WriteCommentBlock(run.output, BitmapCommentName(run), run.info.Width, run.info.Height,
                      run.Format, layout.Order, layout.Pages);
}

namespace {

// Hands the pixels to `write` in output order (top row first, each row left
// to right), in runs that never cross a row. A front end that wants its pumps
// gets one before every 16th pixel, so runs are at most 16 long; otherwise
// they are as long as the writers' room allows.
template <typename WriteRun>
void ForEachRunInOutputOrder(RunState& run, WriteRun write) {
    const std::int64_t width = run.info.Width;
    RunFeedback& feedback = run.feedback;
    const bool pumping = run.Pumping;
    std::int64_t written = 0;
    // Pixels that may still be written before the next pump; without pumps,
    // the longest run.
    std::int64_t untilPump = pumping ? kPixelsPerPump - 1 : kPixelsPerRun;
    for (std::int64_t row = run.info.Height; row >= 1; --row) {
        const EncodedPixel* pixel = run.pixels.From((row - 1) * width + 1, width);
        for (std::int64_t left = width; left > 0;) {
            if (untilPump == 0) {
                feedback.PumpMessages();
                untilPump = kPixelsPerPump;
            }
            const std::int64_t count = left < untilPump ? left : untilPump;
            write(pixel, static_cast<int>(count), written);
            pixel += count;
            written += count;
            left -= count;
            if (pumping) {
                untilPump -= count;
            }
        }
    }
}

// A header data line, assembled in place in the output's buffer from values
// of "0xHH," each. The line end goes with the line, and the bitmap's very
// last value has no comma.
class DataLine {
  public:
    explicit DataLine(OutputFile& output) : output_(output) { Start(); }

    void Add(std::uint8_t value) {
        std::memcpy(next_, kHexValues.text[value], 8);
        next_ += 5;
    }
    void End(bool lastOfBitmap) {
        if (lastOfBitmap) {
            --next_;
        }
        *next_++ = '\r';
        *next_++ = '\n';
        output_.Commit(static_cast<std::size_t>(next_ - start_));
        Start();
    }

  private:
    // The longest line and the padding of its last eight-byte copy.
    static constexpr std::size_t kRoom = kMostValuesPerLine * 5 + 8;
    static_assert(kRoom <= OutputFile::kReserveLimit);

    void Start() { start_ = next_ = output_.Reserve(kRoom); }

    OutputFile& output_;
    std::uint8_t* start_ = nullptr;
    std::uint8_t* next_ = nullptr;
};

template <bool kColor>
void WriteBinaryValues(RunState& run) {
    OutputFile& output = run.output;
    constexpr int kBytesPerPixel = kColor ? 3 : 1;
    static_assert(kPixelsPerRun * kBytesPerPixel <= OutputFile::kReserveLimit);
    ForEachRunInOutputOrder(run, [&output](const EncodedPixel* pixels, int count, std::int64_t) {
        std::uint8_t* next = output.Reserve(static_cast<std::size_t>(count) * kBytesPerPixel);
        kColor ? ColorBytes(pixels, count, next) : GreyBytes(pixels, count, next);
        output.Commit(static_cast<std::size_t>(count) * kBytesPerPixel);
    });
}

template <bool kColor>
void WriteHeaderValues(RunState& run) {
    static_assert(kPixelsPerLine * 3 <= kMostValuesPerLine);
    run.output.WriteLine("{");
    DataLine line(run.output);
    const std::int64_t pixelCount = run.info.PixelCount;
    int onLine = 0;
    ForEachRunInOutputOrder(run, [&](const EncodedPixel* pixels, int count, std::int64_t before) {
        for (int i = 0; i < count; ++i) {
            const EncodedPixel pixel = pixels[i];
            if constexpr (kColor) {
                line.Add(static_cast<std::uint8_t>(pixel >> 16));
                line.Add(static_cast<std::uint8_t>(pixel >> 8));
            }
            line.Add(static_cast<std::uint8_t>(pixel));
            const bool lastPixel = before + i + 1 == pixelCount;
            if (++onLine == kPixelsPerLine || lastPixel) {
                line.End(lastPixel);
                onLine = 0;
            }
        }
    });
}

// The current bitmap in one of the display formats, as bytes in output order.
// A front end that wants its pumps gets one after every row.
std::span<const std::uint8_t> EncodeForDisplay(RunState& run) {
    // An index format's palette goes first, so that a binary file or an
    // arduino row holds each picture's palette before its indices.
    const PackLayout layout = PackLayoutOf(run);
    const auto paletteBytes = static_cast<std::size_t>(PaletteBytes(layout));
    const std::size_t needed = paletteBytes + static_cast<std::size_t>(PackedBytes(
                                                  layout, run.info.Width, run.info.Height));
    // One store for the largest bitmap so far, allocated the first time it
    // is needed and kept, sized by the bytes that this bitmap packs into.
    static std::span<std::uint8_t> store;
    if (store.size() < needed) {
        auto* grown = static_cast<std::uint8_t*>(native::AllocateStore(needed));
        native::FreeLarge(store.data(), store.size());
        store = {grown, needed};
    }
    std::function<void()> pump;
    if (run.Pumping) {
        pump = [&run] { run.feedback.PumpMessages(); };
    }
    if (paletteBytes > 0) {
        PackPalette(layout, run.PicturePalette, store.data());
    }
    PackBitmap(layout, run.pixels, run.info.Width, run.info.Height, store.data() + paletteBytes,
               pump);
    return {store.data(), needed};
}

// Keeps the current bitmap for a style written at the close.
void CollectBitmap(RunState& run) {
    CollectedBitmap bitmap;
    bitmap.Name = BitmapCommentName(run);
    bitmap.Stem = PictureNameOfInput(run);
    bitmap.Frame = run.FrameNumber;
    bitmap.DelayMs = run.FrameDelayMs;
    bitmap.Width = run.info.Width;
    bitmap.Height = run.info.Height;
    if (run.Format == PixelFormat::File) {
        bitmap.Bytes = WriterOf(run).FileBytes;
    } else {
        const PackLayout layout = PackLayoutOf(run);
        bitmap.Bytes.resize(
            static_cast<std::size_t>(PackedBytes(layout, run.info.Width, run.info.Height)));
        PackBitmap(layout, run.pixels, run.info.Width, run.info.Height, bitmap.Bytes.data());
        bitmap.Palette.resize(static_cast<std::size_t>(PaletteBytes(layout)));
        if (!bitmap.Palette.empty()) {
            PackPalette(layout, run.PicturePalette, bitmap.Palette.data());
        }
    }
    WriterOf(run).Collected.Bitmaps.push_back(std::move(bitmap));
}

void WriteHeaderLines(OutputFile& output, std::span<const std::uint8_t> bytes, int perLine) {
    output.WriteLine("{");
    DataLine line(output);
    int onLine = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line.Add(bytes[i]);
        const bool last = i + 1 == bytes.size();
        if (++onLine == perLine || last) {
            line.End(last);
            onLine = 0;
        }
    }
}

}  // namespace

void WritePixelData(RunState& run, bool lastInput) {
    run.feedback.AppendLog(kWritingOutputLine);
    ++run.Report.Frames;
    run.Report.DataBytes += BitmapRowBytes(run);
    // A bitmap without pixels gets no block: an empty "{ }" row would not compile.
    if (run.info.PixelCount == 0) {
        return;
    }
    // Checked once here, so the loops write without asking again; a file
    // that is not open fails as its first value would.
    run.output.RequireOpen();
    if (WritesAtClose(run)) {
        CollectBitmap(run);
        return;
    }
    if (run.Format != PixelFormat::Rgb888 && run.Format != PixelFormat::Grey8) {
        const std::span<const std::uint8_t> bytes =
            run.Format == PixelFormat::File ? std::span<const std::uint8_t>(WriterOf(run).FileBytes)
                                            : EncodeForDisplay(run);
        if (!run.HeaderMode) {
            run.output.WriteBytes(bytes.data(), bytes.size());
            return;
        }
        WriteHeaderLines(run.output, bytes, ValuesPerLine(run.Format));
        run.output.WriteLine(lastInput ? "} };" : "},");
        WriterOf(run).ArrayClosed = WriterOf(run).ArrayClosed || lastInput;
        return;
    }
    if (!run.HeaderMode) {
        run.ColorMode ? WriteBinaryValues<true>(run) : WriteBinaryValues<false>(run);
        return;
    }
    run.ColorMode ? WriteHeaderValues<true>(run) : WriteHeaderValues<false>(run);
    run.output.WriteLine(lastInput ? "} };" : "},");
    WriterOf(run).ArrayClosed = WriterOf(run).ArrayClosed || lastInput;
}

void CloseOutput(RunState& run) {
    // A header whose last input did not end the array still has to compile.
    if (run.HeaderMode && WriterOf(run).DeclarationWritten && !WriterOf(run).ArrayClosed) {
        run.output.WriteLine("};");
    }
    if (run.HeaderMode && WritesAtClose(run)) {
        using StyleWriter = void (*)(OutputFile&, const CollectedHeader&);
        StyleWriter write = run.options.Layout.Style == CodeStyle::C      ? WriteCTable
                            : run.options.Layout.Style == CodeStyle::Each ? WriteEachArrays
                                                                          : WriteXbm;
        write(run.output, WriterOf(run).Collected);
        WriterOf(run).Collected.Bitmaps.clear();
    }
    run.output.Close();
    run.feedback.AppendLog(kFilesClosedLine);
    run.feedback.OutputClosed();
}

}  // namespace kestrin
