// A front end that needs no pumps (the command line) gets its pixels read and
// written a row at a time. Whatever the shape of the bitmaps, the format or
// the mode, it must see the same run and get the same bytes as a front end
// that is pumped between pixels.

#include <filesystem>

#include "run_fixture.h"
#include "state/pixel_format.h"

namespace kestrin::testing {
namespace {

struct Shape {
    const char* name;
    std::vector<BitmapLayout> inputs;
    std::size_t cutLastInputTo = 0;  // bytes kept of the last input; 0 keeps all
};

BitmapLayout Grey(std::uint32_t width, std::uint32_t height) {
    BitmapLayout layout = PatternBitmap(width, height);
    for (std::size_t i = 0; i < layout.pixels.size(); ++i) {
        const auto level = static_cast<std::uint8_t>(i * 37);
        layout.pixels[i] = {level, level, level};
    }
    return layout;
}

std::vector<Shape> Shapes() {
    return {
        {"OnePixel", {PatternBitmap(1, 1)}},
        {"PaddedRows", {PatternBitmap(13, 9)}},
        // Rows longer than the longest run handed to a writer at once.
        {"LongRows", {PatternBitmap(2500, 3)}},
        // Equal channels: every grey value hangs on the exact computation.
        {"GreyPixels", {Grey(17, 5)}},
        {"SeveralBitmaps", {PatternBitmap(24, 24), Grey(11, 3), PatternBitmap(5, 3)}},
        // Cut inside its pixels: the last rows are read pixel by pixel.
        {"CutShort", {PatternBitmap(9, 4), PatternBitmap(30, 20)}, 54 + 3 * 30 * 7 + 5},
    };
}

struct Outcome {
    std::vector<std::string> events;
    std::string output;
    std::optional<int> ioError;
    long pumps = 0;
};

class UnpumpedRunTest : public RunFixture {
  protected:
    Outcome RunOnce(const std::vector<std::string>& inputs, PixelFormat format, bool header,
                    bool invert, bool pumping) {
        RecordingFeedback front;
        front.pumping = pumping;
        RunOptions options;
        options.Format = format;
        options.Invert = invert;
        Outcome outcome;
        std::filesystem::remove(folder / (header ? "0.h" : "0.dat"));
        try {
            RunConversion(static_cast<std::int32_t>(inputs.size()), inputs, "(multiple)",
                          header ? "Header" : "Binary", "Color", front, outputPath, options);
        } catch (const IoError& error) {
            outcome.ioError = error.Code();
        }
        outcome.events = front.events;
        outcome.output = ReadFile(outputPath);
        outcome.pumps = front.pumps;
        return outcome;
    }
};

TEST_F(UnpumpedRunTest, SeesTheSameRunAndWritesTheSameBytes) {
    const PixelFormat formats[] = {PixelFormat::Rgb888,   PixelFormat::Grey8,  PixelFormat::Rgb565,
                                   PixelFormat::Rgb565Le, PixelFormat::Rgb332, PixelFormat::Mono1};
    for (const Shape& shape : Shapes()) {
        std::vector<std::string> inputs;
        for (std::size_t i = 0; i < shape.inputs.size(); ++i) {
            std::vector<std::uint8_t> bytes = BuildBitmap(shape.inputs[i]);
            if (i + 1 == shape.inputs.size() && shape.cutLastInputTo > 0) {
                bytes.resize(shape.cutLastInputTo);
            }
            inputs.push_back(folder.Write(std::to_string(i) + ".bmp", bytes));
        }
        for (const PixelFormat format : formats) {
            for (const bool header : {true, false}) {
                for (const bool invert : {false, true}) {
                    if (invert && format != PixelFormat::Mono1) {
                        continue;
                    }
                    SCOPED_TRACE(::testing::Message()
                                 << shape.name << ", format " << static_cast<int>(format)
                                 << (header ? ", header" : ", binary")
                                 << (invert ? ", inverted" : ""));
                    const Outcome pumped = RunOnce(inputs, format, header, invert, true);
                    const Outcome unpumped = RunOnce(inputs, format, header, invert, false);
                    EXPECT_GT(pumped.pumps, 0);
                    EXPECT_EQ(unpumped.pumps, 0);
                    EXPECT_EQ(unpumped.events, pumped.events);
                    EXPECT_EQ(unpumped.ioError, pumped.ioError);
                    EXPECT_EQ(unpumped.output, pumped.output);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
