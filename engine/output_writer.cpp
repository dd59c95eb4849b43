#include "output_writer.h"

#include "date_time_text.h"
#include "io_error.h"
#include "output_naming.h"

namespace kestrin {

namespace {

// "0xHH," for every byte value, so a value costs one copy.
struct HexTable {
    char text[256][5];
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
    if (PathCharacters(OutputPath) > kMaxPathCharacters) {
        throw IoError(io_code::kInvalidFileName);
    }
    bool created = run.output.Create(OutputPath);
    run.DeclarationWritten = false;
    run.ArrayClosed = false;
    if (run.HeaderMode) {
        run.output.WriteLine("/* HEADERFILE CONTAINING " + std::to_string(inputCount) +
                             " BITMAPS */");
        run.output.WriteLine("/* CREATED :  " + CurrentDateTimeText() + " */");
        run.output.WriteLine(" ");
    }
    return created;
}

void WriteArrayDeclaration(RunState& run) {
    std::int64_t rowSize = run.info.PixelCount * (run.ColorMode ? 3 : 1);
    run.output.WriteLine("const PROGMEM byte bitmaps[][" + std::to_string(rowSize) + "] = {");
    run.DeclarationWritten = true;
}

void WriteBitmapComment(RunState& run) {
    run.output.WriteLine("/* BITMAP \"" + BitmapNameOf(run.InputPath) + "\" */");
    run.output.WriteLine("/* SIZE : X=" + std::to_string(run.info.Width) +
                         " Y=" + std::to_string(run.info.Height) + " PIXEL */");
    run.output.WriteLine(run.ColorMode ? "/* FORMAT = RGB888 Color */"
                                       : "/* FORMAT = Monochrome */");
}

void WritePixelData(RunState& run, bool lastInput) {
    run.feedback.AppendLog("writing output file...");
    const BitmapInfo& info = run.info;
    // A bitmap without pixels gets no block: an empty "{ }" row would not compile.
    if (info.PixelCount == 0) {
        return;
    }
    OutputFile& output = run.output;
    RunFeedback& feedback = run.feedback;
    const bool headerMode = run.HeaderMode;
    const bool colorMode = run.ColorMode;
    std::string& line = run.PendingLine;
    line.clear();

    std::int64_t written = 0;
    int onLine = 0;
    for (std::int64_t row = info.Height; row >= 1; --row) {
        const std::int64_t first = (row - 1) * info.Width + 1;
        for (std::int64_t position = first; position < first + info.Width; ++position) {
            if (++written % kPixelsPerPump == 0) {
                feedback.PumpMessages();
            }
            const EncodedPixel pixel = run.pixels.At(position);
            if (!headerMode) {
                if (colorMode) {
                    output.WriteByte(static_cast<std::uint8_t>(pixel >> 16));
                    output.WriteByte(static_cast<std::uint8_t>(pixel >> 8));
                }
                output.WriteByte(static_cast<std::uint8_t>(pixel));
                continue;
            }
            if (written == 1) {
                output.WriteLine("{");
            }
            if (colorMode) {
                line.append(kHex.text[(pixel >> 16) & 0xFF], 5);
                line.append(kHex.text[(pixel >> 8) & 0xFF], 5);
            }
            line.append(kHex.text[pixel & 0xFF], 5);
            const bool lastPixel = written == info.PixelCount;
            if (++onLine == kPixelsPerLine || lastPixel) {
                if (lastPixel) {
                    line.pop_back();  // no comma after the bitmap's very last value
                }
                output.WriteLine(line);
                line.clear();
                onLine = 0;
            }
        }
    }
    if (headerMode) {
        output.WriteLine(lastInput ? "} };" : "},");
        run.ArrayClosed = run.ArrayClosed || lastInput;
    }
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
