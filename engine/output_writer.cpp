#include "output_writer.h"

#include <cstring>

#include "date_time_text.h"
#include "io_error.h"
#include "output_naming.h"

namespace kestrin {

namespace {

// "0xHH," for every byte value, padded to eight bytes so that a value is one
// eight-byte copy; the next value's copy overwrites the padding.
struct HexTable {
    char text[256][8];
    constexpr HexTable() : text{} {
        constexpr char digits[] = "0123456789ABCDEF";
        for (int value = 0; value < 256; ++value) {
            text[value][0] = '0';
            text[value][1] = 'x';
            text[value][2] = digits[value >> 4];
            text[value][3] = digits[value & 15];
            text[value][4] = ',';
        }
    }
};
constexpr HexTable kHex;

constexpr int kPixelsPerLine = 10;
constexpr std::int64_t kPixelsPerPump = 16;

}  // namespace

bool OpenOutput(RunState& run, const std::string& OutputPath, std::int32_t inputCount) {
    if (IsPathTooLong(OutputPath)) {
        throw IoError(io_code::kInvalidFileName, OutputPath);
    }
    const auto& creationPathFor = run.options.CreationPathFor;
    bool created =
        run.output.Create(creationPathFor ? creationPathFor(OutputPath) : OutputPath, OutputPath);
    run.DeclarationWritten = false;
    run.ArrayClosed = false;
    if (run.HeaderMode) {
        run.output.WriteLine("/* HEADERFILE CONTAINING " + std::to_string(inputCount) +
                             " BITMAPS */");
        const auto& createdAt = run.options.CreatedUtcSeconds;
        run.output.WriteLine(
            "/* CREATED :  " + (createdAt ? UtcDateTimeText(*createdAt) : CurrentDateTimeText()) +
            " */");
        run.output.WriteLine(" ");
    }
    return created;
}

void WriteArrayDeclaration(RunState& run) {
    std::int64_t rowSize = run.info.PixelCount * (run.ColorMode ? 3 : 1);
    run.output.WriteLine("const PROGMEM byte " + run.options.ArrayName + "[][" +
                         std::to_string(rowSize) + "] = {");
    run.DeclarationWritten = true;
}

void WriteBitmapComment(RunState& run) {
    run.output.WriteLine("/* BITMAP \"" + BitmapNameOf(run.InputPath) + "\" */");
    run.output.WriteLine("/* SIZE : X=" + std::to_string(run.info.Width) +
                         " Y=" + std::to_string(run.info.Height) + " PIXEL */");
    run.output.WriteLine(run.ColorMode ? "/* FORMAT = RGB888 Color */"
                                       : "/* FORMAT = Monochrome */");
}

namespace {

// Hands the pixels to `write` in output order (top row first, each row left
// to right), in runs of at most 16 that never cross a row, and pumps messages
// before every 16th pixel.
template <typename WriteRun>
void ForEachRunInOutputOrder(RunState& run, WriteRun write) {
    const std::int64_t width = run.info.Width;
    RunFeedback& feedback = run.feedback;
    std::int64_t written = 0;
    // Pixels that may still be written before the next pump.
    std::int64_t untilPump = kPixelsPerPump - 1;
    for (std::int64_t row = run.info.Height; row >= 1; --row) {
        const EncodedPixel* pixel = &run.pixels.At((row - 1) * width + 1);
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
            untilPump -= count;
        }
    }
}

template <bool kColor>
void WriteBinaryValues(RunState& run) {
    OutputFile& output = run.output;
    ForEachRunInOutputOrder(run, [&output](const EncodedPixel* pixels, int count, std::int64_t) {
        std::uint8_t bytes[kPixelsPerPump * 3];
        std::uint8_t* next = bytes;
        for (int i = 0; i < count; ++i) {
            if constexpr (kColor) {
                *next++ = static_cast<std::uint8_t>(pixels[i] >> 16);
                *next++ = static_cast<std::uint8_t>(pixels[i] >> 8);
            }
            *next++ = static_cast<std::uint8_t>(pixels[i]);
        }
        output.WriteBytes(bytes, static_cast<std::size_t>(next - bytes));
    });
}

template <bool kColor>
void WriteHeaderValues(RunState& run) {
    OutputFile& output = run.output;
    // The data line is assembled in a fixed array: ten pixels of at most
    // three values of five characters, and room for the padding of the last copy.
    char line[kPixelsPerLine * 3 * 5 + 3];
    static_assert(sizeof line >= kPixelsPerLine * 3 * 5 + 2, "room for the line end");
    std::size_t length = 0;
    const std::int64_t pixelCount = run.info.PixelCount;
    int onLine = 0;
    ForEachRunInOutputOrder(run, [&](const EncodedPixel* pixels, int count, std::int64_t before) {
        for (int i = 0; i < count; ++i) {
            const EncodedPixel pixel = pixels[i];
            const std::int64_t written = before + i + 1;
            if (written == 1) {
                output.WriteLine("{");
            }
            if constexpr (kColor) {
                std::memcpy(line + length, kHex.text[(pixel >> 16) & 0xFF], 8);
                std::memcpy(line + length + 5, kHex.text[(pixel >> 8) & 0xFF], 8);
                length += 10;
            }
            std::memcpy(line + length, kHex.text[pixel & 0xFF], 8);
            length += 5;
            const bool lastPixel = written == pixelCount;
            if (++onLine == kPixelsPerLine || lastPixel) {
                if (lastPixel) {
                    --length;  // no comma after the bitmap's very last value
                }
                // The line end goes with the line: one copy into the buffer.
                line[length++] = '\r';
                line[length++] = '\n';
                output.WriteBytes(reinterpret_cast<const std::uint8_t*>(line), length);
                length = 0;
                onLine = 0;
            }
        }
    });
}

}  // namespace

void WritePixelData(RunState& run, bool lastInput) {
    run.feedback.AppendLog("writing output file...");
    // A bitmap without pixels gets no block: an empty "{ }" row would not compile.
    if (run.info.PixelCount == 0) {
        return;
    }
    // Checked once here, so the loops write without asking again; a file
    // that is not open fails as its first value would.
    run.output.RequireOpen();
    if (!run.HeaderMode) {
        run.ColorMode ? WriteBinaryValues<true>(run) : WriteBinaryValues<false>(run);
        return;
    }
    run.ColorMode ? WriteHeaderValues<true>(run) : WriteHeaderValues<false>(run);
    run.output.WriteLine(lastInput ? "} };" : "},");
    run.ArrayClosed = run.ArrayClosed || lastInput;
}

void CloseOutput(RunState& run) {
    // A header whose last input did not end the array still has to compile.
    if (run.HeaderMode && run.DeclarationWritten && !run.ArrayClosed) {
        run.output.WriteLine("};");
    }
    run.output.Close();
    run.feedback.AppendLog("Files closed");
}

}  // namespace kestrin
