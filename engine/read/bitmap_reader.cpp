#include "read/bitmap_reader.h"

#include <algorithm>
#include <cerrno>

#include "platform/io_error.h"
#include "platform/output_naming.h"
#include "read/bmp_layout.h"
#include "state/picture.h"
#include "state/pixel_rows.h"

namespace kestrin {

namespace {

constexpr const char* kInputFileError = "Input File Error";
constexpr const char* kInputFormatError = "Input Format Error";
// A front end with words of its own says this of every bitmap cut short,
// wherever the cut lies.
constexpr const char* kEndsTooEarly = "file ends too early";

std::int32_t ReadThreeByteValue(InputFile& input) {
    std::int32_t low = input.ReadByte();
    std::int32_t middle = input.ReadByte();
    std::int32_t high = input.ReadByte();
    return low + 256 * middle + 65536 * high;
}

}  // namespace

void RejectInput(RunState& run, const char* boxText, const char* caption, const char* logLine) {
    run.feedback.ShowError(boxText, caption);
    if (logLine != nullptr) {
        run.feedback.AppendLog(logLine);
    }
    run.FileError = true;
}

BitmapInfo& SharedBitmapInfo() {
    static BitmapInfo info;
    return info;
}

PixelBuffer& SharedPixelBuffer() {
    static PixelBuffer pixels;
    return pixels;
}

void OpenInput(RunState& run) {
    run.FileError = false;
    const auto& reasonText = run.options.SystemReasonText;
    const std::string readingPath =
        run.options.ReadingPathFor ? run.options.ReadingPathFor(run.InputPath) : run.InputPath;
    if (IsPathTooLong(readingPath)) {
        // A front end that words its refusals passes over an input it cannot
        // name, as over one it cannot open.
        if (reasonText) {
            RejectInput(run, reasonText(native::kNameTooLong).c_str(), kInputFileError, nullptr);
            return;
        }
        throw IoError(io_code::kInvalidFileName, run.InputPath);
    }
    std::int64_t size = 0;
    errno = 0;
    if (run.input.Open(readingPath)) {
        size = run.input.KnownSize();  // the open has just asked it
    } else if (reasonText) {
        RejectInput(run, reasonText(run.input.OpenError()).c_str(), kInputFileError, nullptr);
        return;
    } else if (errno == ENAMETOOLONG) {
        // A name the system cannot take is a bad name, not a missing file.
        throw IoError(io_code::kInvalidFileName, run.InputPath);
    }
    if (size == 0) {
        RejectInput(run, reasonText ? "file is empty" : "Error - File is empty !", kInputFileError,
                    nullptr);
    }
}

std::string BitmapSizeRefusal(const RunState& run, std::int64_t width, std::int64_t height) {
    if (!run.options.PictureSizedBitmaps) {
        return width * height > PixelBuffer::kCapacity ? "Error - bitmap too large!" : "";
    }
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        return "bitmap too large: " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels (at most " + std::to_string(kMaxPictureSide) + " on a side and " +
               std::to_string(kMaxPicturePixels) + " in all)";
    }
    return {};
}

void RejectLargeBitmap(RunState& run, const std::string& refusal) {
    if (!run.options.PictureSizedBitmaps) {
        RejectInput(run, "Error - bitmap too large!", kInputFormatError,
                    "Error - Bitmap must not exceed 413000 pixels !");
        return;
    }
    RejectInput(run, refusal.c_str(), kInputFormatError, ("Error - " + refusal).c_str());
}

bool ReadBitmapHeader(RunState& run) {
    if (run.FileError) {
        return false;
    }
    InputFile& input = run.input;
    std::uint8_t first = input.ReadByte();
    std::uint8_t second = input.ReadByte();
    if (first != 0x42 || second != 0x4D) {
        RejectInput(run, "Error - File is no bitmap !", kInputFileError,
                    "Error - Not a bitmap file !");
        return false;
    }

    // Bytes 2 to 17: the pixel-data offset (10 to 13) matters, and the
    // information header's size (14 to 17) words a refusal.
    std::uint32_t offset = 0;
    std::uint32_t headerSize = 0;
    for (int position = 2; position <= 17; ++position) {
        std::uint32_t value = input.ReadByte();
        if (position >= 10 && position <= 13) {
            offset |= value << (8 * (position - 10));
        } else if (position >= 14) {
            headerSize |= value << (8 * (position - 14));
        }
    }
    run.pixelDataOffset = offset;
    run.infoHeaderSize = headerSize;

    BitmapInfo& info = run.info;
    info.Width = ReadThreeByteValue(input);
    const std::uint32_t widthHigh = input.ReadByte();
    info.Height = ReadThreeByteValue(input);
    info.PixelCount = std::int64_t{info.Width} * info.Height;

    if (std::string refusal = BitmapSizeRefusal(run, info.Width, info.Height); !refusal.empty()) {
        if (run.options.PictureSizedBitmaps) {
            // The sizes are judged by their low three bytes, as the window
            // reads them, but a refusal names what the whole fields claim.
            // The height's high byte belongs to the pixel format's bytes, so
            // it is only looked at here.
            const std::uint8_t* heightHigh = input.Contiguous(1);
            refusal = BitmapSizeRefusal(
                run, std::int64_t{info.Width} | std::int64_t{widthHigh} << 24,
                std::int64_t{info.Height} |
                    (heightHigh != nullptr ? std::int64_t{*heightHigh} << 24 : 0));
        }
        RejectLargeBitmap(run, refusal);
    }
    run.feedback.AppendLog("resolution x=" + std::to_string(info.Width));
    run.feedback.AppendLog("resolution y=" + std::to_string(info.Height));
    run.feedback.AppendLog("total pixel size=" + std::to_string(info.PixelCount));
    return true;
}

void ReadPixelFormat(RunState& run) {
    InputFile& input = run.input;
    input.Skip(3);
    std::int32_t low = input.ReadByte();
    std::int32_t high = input.ReadByte();
    run.info.BitsPerPixel = low + 256 * high;
    run.feedback.AppendLog("number of colors =" + std::to_string(run.info.BitsPerPixel));
    if (run.info.BitsPerPixel != 24) {
        // Only a file too short to tell reaches here on the command line;
        // it is refused as the decoder of every bitmap refuses it.
        std::string box = "Error - No 24 bit/pixel bitmap !";
        if (run.options.SystemReasonText) {
            box = BmpHeaderRefusal(
                run.infoHeaderSize,
                static_cast<std::size_t>(std::max<std::int64_t>(input.KnownSize(), 0)));
            if (box.empty()) {
                box = "not a 24-bit bitmap";  // a file that changed meanwhile
            }
        }
        RejectInput(run, box.c_str(), kInputFormatError,
                    "Error - Bitmap must be true color (24-bit/pixel) !");
    }
    if (!run.FileError) {
        // Bytes 30 to 53, read whole before anything is decided, so that a
        // file ending among them fails the same way whatever they hold.
        std::uint32_t compression = 0;
        for (int position = 30; position <= 53; ++position) {
            std::uint32_t value = input.ReadByte();
            if (position <= 33) {
                compression |= value << (8 * (position - 30));
            }
        }
        // Run-length data would be taken for pixels and come out as garbage.
        if (compression != 0) {
            RejectInput(run, "Error - Compressed bitmap !", kInputFormatError,
                        "Error - Bitmap must not be compressed !");
        }
    }
}

namespace {

EncodedPixel Encode(bool colorMode, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return colorMode ? EncodeColor(red, green, blue) : EncodeGrey(red, green, blue);
}

// One row of pixels. Where the buffer holds the whole row and the file is
// known to be long enough, the end-of-file test cannot fire for any of its
// pixels, so the row is taken in one piece; otherwise pixel by pixel, with
// the test before each.
template <bool kColor>
void ReadRow(RunState& run, std::int32_t row, EncodedPixel*& next) {
    InputFile& input = run.input;
    RunFeedback& feedback = run.feedback;
    const std::int32_t width = run.info.Width;
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    if (input.Position() + static_cast<std::int64_t>(rowBytes) <= input.KnownSize()) {
        if (const std::uint8_t* bytes = input.Contiguous(rowBytes)) {
            if (!run.Pumping) {
                kColor ? EncodeColorRow(bytes, width, next) : EncodeGreyRow(bytes, width, next);
                next += width;
                input.Advance(rowBytes);
                return;
            }
            EncodedPixel* stored = next;
            for (std::int32_t column = 0; column < width; ++column, bytes += 3) {
                *stored++ = Encode(kColor, bytes[2], bytes[1], bytes[0]);
                feedback.PumpMessages();
            }
            next = stored;
            input.Advance(rowBytes);
            return;
        }
    }
    for (std::int32_t column = 1; column <= width; ++column) {
        if (input.AtEnd()) {
            if (run.options.SystemReasonText) {
                feedback.ShowError(kEndsTooEarly, kInputFormatError);
            }
            feedback.AppendLog("ERROR : Unexpected end of file ! x=" + std::to_string(column) +
                               " y=" + std::to_string(row));
            run.FileError = true;
            return;
        }
        std::uint8_t blue = input.ReadByte();
        std::uint8_t green = input.ReadByte();
        std::uint8_t red = input.ReadByte();
        *next++ = Encode(kColor, red, green, blue);
        feedback.PumpMessages();
    }
}

}  // namespace

bool RejectCutBitmap(RunState& run) {
    if (run.input.Position() < 2) {
        RejectInput(run, "Error - File is no bitmap !", kInputFileError,
                    "Error - Not a bitmap file !");
        return false;
    }
    // A bitmap already refused keeps its one reason.
    if (!run.FileError) {
        RejectInput(run, kEndsTooEarly, kInputFormatError,
                    (std::string("Error - ") + kEndsTooEarly).c_str());
    }
    return true;
}

void ReadPixels(RunState& run) {
    BitmapInfo& info = run.info;
    InputFile& input = run.input;
    if (!run.FileError) {
        run.feedback.AppendLog("reading BMP file...");
        info.RowPadding = info.Width % 4;
        // Writers that add a palette or a larger information header put the
        // rows further on; the offset says where, and it is never followed
        // past the end of the file.
        if (info.PixelCount > 0 && run.pixelDataOffset > kPixelDataStart) {
            input.SkipForwardTo(run.pixelDataOffset);
        }
    }
    if (!run.FileError && info.PixelCount > 0) {
        run.pixels.Reserve(info.PixelCount);
        EncodedPixel* next = run.pixels.Span(1, info.PixelCount);
        for (std::int32_t row = 1; row <= info.Height && !run.FileError; ++row) {
            if (run.ColorMode) {
                ReadRow<true>(run, row, next);
            } else {
                ReadRow<false>(run, row, next);
            }
            if (!run.FileError) {
                input.Skip(info.RowPadding);
            }
        }
    }
    run.feedback.PumpMessages();
}

}  // namespace kestrin
