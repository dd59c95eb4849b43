/*
 * Supplies the wording of a run in two ways: fixed texts are constants whose pointers stay valid
 * for the whole program, and texts with a number or a name in them are put together by small
 * functions that return a new string. The functions keep no state, so they can be called in any
 * order. For a refusal, the caption, box text and log line are separate pieces, which RejectInput
 * takes as plain pointers. A bare reason becomes a log line through ErrorLine.
 */
#pragma once

#include <cstdint>
#include <string>

// Every text a run shows its front end: log lines, the starts of log lines
// that a number or a name ends, error boxes and their captions. The log is
// for people to read; what a front end needs to know comes as an InputReport.

namespace kestrin {

// The run and each input.
inline constexpr const char* kSeparatorLine =
    "------------------------------------------------------";
// InputFileLine starts with this label, so a change here changes that log line too.
inline constexpr const char* kInputFileLabel = "Input file:";
inline constexpr const char* kNoFileGivenLine = "No File given";
inline constexpr const char* kOutputAppendedLine = "(previous Output file will be appended)";
inline constexpr const char* kOutputOpenErrorLine = "Error opening file...!";
inline constexpr const char* kConversionFinishedLine = "OK - Conversion finished";
inline constexpr const char* kConversionErrorsLine = "ERRORS during conversion !";
inline constexpr const char* kFilesClosedLine = "Files closed";

// What was read and written, each line with its number.
inline constexpr const char* kReadingBitmapLine = "reading BMP file...";
inline constexpr const char* kWritingOutputLine = "writing output file...";

// The `+` works on a plain pointer only because `path` is a std::string; two `const char*`
// operands would not compile.
inline std::string InputFileLine(const std::string& path) {
    return kInputFileLabel + path;
}
inline std::string OutputFileLine(const std::string& path) {
    return "Output file:" + path;
}
// Spaced differently from OutputFileLine: "Output File : a.h" here, "Output file:a.h" there. Code
// that matches one text will not match the other.
inline std::string OutputFileStatus(const std::string& path) {
    return "Output File : " + path;
}
inline std::string ResolutionXLine(std::int64_t width) {
    return "resolution x=" + std::to_string(width);
}
inline std::string ResolutionYLine(std::int64_t height) {
    return "resolution y=" + std::to_string(height);
}
// Takes 64 bits because a product of two 32-bit sides may not fit in 32: 65536 x 65536 is
// 4294967296.
inline std::string TotalPixelsLine(std::int64_t pixels) {
    return "total pixel size=" + std::to_string(pixels);
}
// The number is printed as given, so a depth of 24 reads "number of colors =24".
inline std::string ColourBitsLine(std::int64_t bits) {
    return "number of colors =" + std::to_string(bits);
}
inline std::string PictureFormatLine(const std::string& description) {
    return "picture format: " + description;
}
inline std::string FileSizeLine(std::int64_t bytes) {
    return "file size=" + std::to_string(bytes);
}
// Column comes first, then row: (5, 2) ends in "x=5 y=2". Both have the same type, so the compiler
// cannot notice a swap.
inline std::string UnexpectedEndLine(std::int64_t column, std::int64_t row) {
    return "ERROR : Unexpected end of file ! x=" + std::to_string(column) +
           " y=" + std::to_string(row);
}
// `frame` is printed without adding one, so the caller counts from 1: (1, 8) gives "frame 1 of 8".
inline std::string FrameLine(int frame, int frames) {
    return "frame " + std::to_string(frame) + " of " + std::to_string(frames);
}
// Quotes a command line option word for word, so the text has to change along with that option.
// The plural is fixed, which suits two frames or more.
inline std::string FirstFrameOnlyLine(int frames) {
    return std::to_string(frames) +
           " frames: only the first is converted (--frames all converts each)";
}
inline std::string FittedToLine(std::int64_t width, std::int64_t height) {
    return "fitted to x=" + std::to_string(width) + " y=" + std::to_string(height);
}
// ("RGB565", 20000) gives "LVGL colour format: RGB565, 20000 bytes of data".
inline std::string LvglFormatLine(const std::string& name, std::int64_t bytes) {
    return "LVGL colour format: " + name + ", " + std::to_string(bytes) + " bytes of data";
}

// Refusals: the box's caption, the box and the log line after it.
inline constexpr const char* kInputFileError = "Input File Error";
inline constexpr const char* kInputFormatError = "Input Format Error";
inline constexpr const char* kFileEmptyBox = "Error - File is empty !";
// Without the "Error - " start, so that ErrorLine can add it: "Error - file is empty".
inline constexpr const char* kFileEmptyReason = "file is empty";
inline constexpr const char* kEmptyFileNameBox = "empty file name";
inline constexpr const char* kEndsTooEarlyBox = "file ends too early";
inline constexpr const char* kNot24BitReason = "not a 24-bit bitmap";
inline constexpr const char* kNotABitmapBox = "Error - File is no bitmap !";
inline constexpr const char* kNotABitmapLine = "Error - Not a bitmap file !";
inline constexpr const char* kBitmapTooLargeBox = "Error - bitmap too large!";
// The figure is typed into the text and equals PixelBuffer::kCapacity; nothing ties the two
// together, so a change to one needs the other changed by hand.
inline constexpr const char* kBitmapTooLargeLine = "Error - Bitmap must not exceed 413000 pixels !";
inline constexpr const char* kNot24BitBox = "Error - No 24 bit/pixel bitmap !";
inline constexpr const char* kNot24BitLine = "Error - Bitmap must be true color (24-bit/pixel) !";
inline constexpr const char* kCompressedBox = "Error - Compressed bitmap !";
inline constexpr const char* kCompressedLine = "Error - Bitmap must not be compressed !";
inline constexpr const char* kLargerThanFirstBox = "Error - Bitmap larger than the first one !";
inline constexpr const char* kLargerThanFirstLine =
    "Error - Bitmap must not be larger than the first bitmap !";
inline constexpr const char* kFileTooLargeBox = "Error - File too large !";
// 16777216 is 16 x 1024 x 1024, again written out by hand, so it does not follow a limit changed
// elsewhere.
inline constexpr const char* kFileTooLargeLine = "Error - File must not exceed 16777216 bytes !";
// The log line of kFileTooLargeToDecode (state/picture.h).
inline constexpr const char* kTooLargeToDecodeLine = "Error - File too large !";
inline constexpr const char* kNoLz4Box = "no LZ4 compressor in this build";
inline constexpr const char* kNoLz4Line = "Error - no LZ4 compressor in this build !";
// 2047 is the largest value that 11 bits hold, the room an LVGL 8 image header has for each side.
inline constexpr const char* kLvgl8SideBox = "LVGL 8 images take at most 2047 pixels a side";
inline constexpr const char* kLvgl8SideLine =
    "Error - LVGL 8 images take at most 2047 pixels a side !";
inline constexpr const char* kLvgl8FramesBox = "LVGL 8 plays at most 255 frames of an animation";
inline constexpr const char* kLvgl8FramesLine =
    "Error - LVGL 8 plays at most 255 frames of an animation !";
// 65535 is the largest value of the 16-bit stride field in an LVGL 9 image header. The limit is on
// bytes, so the widest picture depends on its pixel format.
inline constexpr const char* kLvgl9StrideBox = "LVGL 9 images take at most 65535 bytes a row";
inline constexpr const char* kLvgl9StrideLine =
    "Error - LVGL 9 images take at most 65535 bytes a row !";
// A refusal in the command line's words, as its log line gives it.
inline std::string ErrorLine(const std::string& reason) {
    // Adds only the start, not the " !" that the fixed log lines end with.
    return "Error - " + reason;
}
// `what` ("bitmap", "picture") of this size over the limits of a picture.
inline std::string TooLargeReason(const char* what, std::int64_t width, std::int64_t height,
                                  std::int64_t mostSide, std::int64_t mostPixels) {
    // `what` must not be null, as a std::string is built from it; that string also lets the `+`
    // chain compile. ("bitmap", 300, 20, 200, 10000) gives "bitmap too large: 300 x 20 pixels (at
    // most 200 on a side and 10000 in all)".
    return std::string(what) + " too large: " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels (at most " + std::to_string(mostSide) +
           " on a side and " + std::to_string(mostPixels) + " in all)";
}
// Begins with "; " because it is a tail for another reason, not a sentence of its own.
inline constexpr const char* kSmallerResizeHint = "; a smaller --resize helps";
inline std::string NoPixelsReason(std::int64_t width, std::int64_t height) {
    return "picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height) + ")";
}

// What a BMP is, as its picture format line gives it: "BMP, 24 bit/pixel".
inline std::string BmpKind(int bits) {
    return "BMP, " + std::to_string(bits) + " bit/pixel";
}
inline constexpr const char* kBmpRle8Kind = "BMP, RLE8";
inline constexpr const char* kBmpRle4Kind = "BMP, RLE4";
// The leading space lets this and the next text follow a kind directly: "BMP, 8 bit/pixel with
// palette".
inline constexpr const char* kWithPaletteText = " with palette";
inline constexpr const char* kWithAlphaText = " with alpha";

// Why a BMP cannot be decoded.
inline constexpr const char* kTruncatedBmpHeader = "truncated BMP header";
inline constexpr const char* kTruncatedBmpPalette = "truncated BMP palette";
inline constexpr const char* kTruncatedBmpPixels = "truncated BMP pixel data";
inline constexpr const char* kDamagedBmpRle = "damaged BMP RLE data";
inline constexpr const char* kBmpRle24 = "BMP compression RLE24 is not supported";
inline constexpr const char* kBmpJpeg = "BMP with embedded JPEG data is not supported";
inline constexpr const char* kBmpPng = "BMP with embedded PNG data is not supported";
inline constexpr const char* kBmpHuffman = "BMP compression Huffman 1D is not supported";
inline constexpr const char* kBmpChannelsOverlap = "BMP channel masks overlap";
inline constexpr const char* kBmpTopDownRle = "top-down BMP with RLE compression";
inline constexpr const char* kBmpPaletteTooLarge = "BMP palette larger than its depth allows";
inline constexpr const char* kBmpPixelsPastEnd = "BMP pixel data starts past the end of the file";
// The value stays unsigned, so one with all 32 bits set is shown as 4294967295, not as -1.
inline std::string BmpCompressionUnknown(std::uint32_t compression) {
    return "unknown BMP compression " + std::to_string(compression);
}
inline std::string BmpHeaderSizeUnsupported(std::uint32_t size) {
    return "unsupported BMP header size " + std::to_string(size);
}
// `compression` ("RLE8", "bit fields", none) that does not go with the depth.
inline std::string BmpDepthUnsupported(const char* compression, int bits) {
    const std::string depth = std::to_string(bits) + " bit/pixel";
    // Null stands for no compression to name and must be caught before the concatenation below,
    // which cannot take a null pointer. With 5 bits this gives "BMP of 5 bit/pixel is not
    // supported".
    if (compression == nullptr) {
        return "BMP of " + depth + " is not supported";
    }
    // ("RLE8", 24) gives "BMP RLE8 with 24 bit/pixel".
    return std::string("BMP ") + compression + " with " + depth;
}
// `mask` arrives as finished text and is inserted unchanged, so the caller chooses its notation.
inline std::string BmpMaskOutside(const std::string& mask, int bits) {
    return "BMP channel mask " + mask + " lies outside its " + std::to_string(bits) + "-bit pixel";
}
inline std::string BmpMaskNotContiguous(const std::string& mask) {
    return "BMP channel mask " + mask + " is not contiguous";
}

}  // namespace kestrin
