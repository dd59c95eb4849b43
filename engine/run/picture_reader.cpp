#include "run/picture_reader.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "fit/background.h"
#include "fit/picture_fitting.h"
#include "fit/quantise.h"
#include "fit/row_fitting.h"
#include "platform/input_file.h"
#include "platform/io_error.h"
#include "read/bitmap_reader.h"
#include "read/bmp_decoder.h"
#include "run/lvgl_picture.h"
#include "state/run_texts.h"
#include "write/displayed_pixels.h"
#include "write/lvgl_output.h"
#include "write/output_writer.h"
#include "write/writer_state.h"

namespace kestrin {

namespace {

constexpr std::size_t kHeadBytes = 64;
constexpr int kLvgl8MostFrames = 255;

// The top byte is widened before its shift: as an int, a byte of 128 or more would reach the sign
// bit. Bytes 36 00 00 00 (hex) give 54.
std::uint32_t Le32(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// A bitmap that the plain 24-bit reader takes as it stands: a 40-byte or
// longer information header, 24 bits, no compression, bottom-up. A file too
// short to tell goes that way too, so that it fails as it always has; an
// OS/2 header is told by its size alone, as its small pictures are shorter
// than the plain headers.
bool IsPlainBitmap(std::span<const std::uint8_t> head, std::int64_t fileSize) {
    // The information header's size field is at offset 14, after the file header, so 18 bytes are
    // needed to read it.
    if (head.size() < 18) {
        return true;
    }
    const std::uint32_t headerSize = Le32(&head[14]);
    if (headerSize == 12) {
        return false;
    }
    // 54 bytes are the 14-byte file header and the 40-byte information header.
    if (fileSize < 54 || head.size() < 54) {
        return true;
    }
    // The height is signed: a negative one marks rows stored top-down, which the plain reader does
    // not take.
    const auto height = static_cast<std::int32_t>(Le32(&head[22]));
    const int bitsPerPixel = head[28] | head[29] << 8;
    const std::uint32_t compression = Le32(&head[30]);
    return bitsPerPixel == 24 && compression == 0 && height >= 0;
}

// The front end's decoders are asked first, in their order, and the first match wins; the engine's
// bitmap decoder comes last.
const PictureDecoder* DecoderFor(std::span<const std::uint8_t> head, const RunOptions& options) {
    for (const PictureDecoder* decoder : options.Decoders) {
        if (decoder->Recognises(head)) {
            return decoder;
        }
    }
    if (BitmapDecoder().Recognises(head)) {
        return &BitmapDecoder();
    }
    return nullptr;
}

// The log lines of a decoded picture of width x height; `frameCount` is the
// number of frames the file holds, and a frame number of 0 is a picture
// converted on its own.
void LogPicture(RunState& run, std::int32_t width, std::int32_t height, int frameNumber,
                int frameCount, const std::string& description) {
    BitmapInfo& info = run.info;
    RunFeedback& feedback = run.feedback;
    run.FrameNumber = frameNumber;
    run.FrameDelayMs = 0;
    info.Width = width;
    info.Height = height;
    info.PixelCount = std::int64_t{width} * height;
    info.BitsPerPixel = 32;
    if (frameNumber > 0) {
        feedback.AppendLog(FrameLine(frameNumber, frameCount));
    }
    feedback.AppendLog(ResolutionXLine(info.Width));
    feedback.AppendLog(ResolutionYLine(info.Height));
    feedback.AppendLog(TotalPixelsLine(info.PixelCount));
    feedback.AppendLog(PictureFormatLine(description));
    run.Report.Kind = description;
    run.Report.Width = run.Report.ConvertedWidth = info.Width;
    run.Report.Height = run.Report.ConvertedHeight = info.Height;
    if (frameNumber == 0 && frameCount > 1) {
        feedback.AppendLog(FirstFrameOnlyLine(frameCount));
    }
}

// Empty when a picture of width x height fits within the bitmap limits once
// fitted, else the refusal.
std::string FittedSizeRefusal(const RunState& run, std::int64_t width, std::int64_t height) {
    const PictureOptions& options = run.options.Picture;
    const auto [fittedWidth, fittedHeight] = FittedSize(width, height, options);
    std::string refusal = BitmapSizeRefusal(run, fittedWidth, fittedHeight);
    if (!refusal.empty() && (options.ResizeWidth != 0 || options.ResizeHeight != 0)) {
        refusal += kSmallerResizeHint;
    }
    return refusal;
}

// Whether a palette file's own palette and indices may go through as they
// are: into an index format or LVGL palette, the pixels kept in their
// places (no --rotate, --flip or --resize) and no colours given. The other
// pictures, and these with those options, are quantised as any picture is.
bool KeepsFilePalette(const RunState& run) {
    const PictureOptions& options = run.options.Picture;
    if (options.ChangesGeometry() || !options.PaletteColours.empty()) {
        return false;
    }
    return run.options.Lvgl.Version != 0 ? LvglPaletteBits(run.options.Lvgl) > 0
                                         : IndexBits(run.Format) > 0;
}

bool LaysOverBackgroundFirst(const RunState& run) {
    const LvglOptions& lvgl = run.options.Lvgl;
    return lvgl.Version == 0 || LvglLaysOverBackgroundFirst(lvgl) ||
           !run.options.Picture.PaletteColours.empty();
}

// The fitted picture's way on: quantised or indexed into the pixel store
// and written, or an LVGL image's.
void WriteFitted(RunState& run, Picture& fitted, bool lastBitmap) {
    const PictureOptions& options = run.options.Picture;
    BitmapInfo& info = run.info;
    info.Width = fitted.Width;
    info.Height = fitted.Height;
    info.PixelCount = fitted.PixelCount();
    if (options.ChangesGeometry()) {
        run.feedback.AppendLog(FittedToLine(info.Width, info.Height));
        run.Report.ConvertedWidth = info.Width;
        run.Report.ConvertedHeight = info.Height;
    }
    if (run.options.Lvgl.Version != 0) {
        ConvertLvglFrame(run, fitted);
        return;
    }
    if (run.HeaderMode && !CheckBitmapFitsRow(run)) {
        return;
    }
    if (run.HeaderMode) {
        if (!WriterOf(run).DeclarationWritten && info.PixelCount > 0) {
            WriteArrayDeclaration(run);
        }
        WriteBitmapComment(run);
    }
    if (IndexBits(run.Format) > 0 || IsPanel(run.Format)) {
        IndexInto(fitted, run.Format, options, run.PicturePalette, run.pixels);
    } else {
        QuantiseInto(fitted, run.Format, options, run.pixels);
    }
    WritePixelData(run, lastBitmap);
    ReportBitmapWritten(run);
}

void ConvertFrame(RunState& run, Picture& picture, int frameNumber, int frameCount,
                  const std::string& description, bool lastBitmap) {
    if (run.FileError) {
        return;
    }
    LogPicture(run, picture.Width, picture.Height, frameNumber, frameCount, description);
    run.FrameDelayMs = frameNumber > 0 ? picture.DelayMs : 0;
    if (std::string refusal = FittedSizeRefusal(run, picture.Width, picture.Height);
        !refusal.empty()) {
        RejectLargeBitmap(run, refusal);
        return;
    }
    if (LaysOverBackgroundFirst(run)) {
        LayOverBackground(picture, run.options.Picture.Background);
    }
    Picture fitted =
        FitPicture(std::move(picture), run.options.Picture, !LaysOverBackgroundFirst(run));
    WriteFitted(run, fitted, lastBitmap);
}

// A picture whose decoder gives rows: each is laid over the background and
// fitted as it comes, so that only the fitted picture is held. Its size is
// judged before the first row is decoded.
class FittingRows final : public PictureRowSink {
  public:
    explicit FittingRows(RunState& run) : run_(run) {}

    bool Begin(const RowPictureShape& shape, const std::string& description) override {
        if (run_.FileError) {
            return false;
        }
        const bool sideways = shape.Orientation >= 5 && shape.Orientation <= 8;
        width_ = sideways ? shape.Height : shape.Width;
        height_ = sideways ? shape.Width : shape.Height;
        description_ = description;
        if (std::string refusal = FittedSizeRefusal(run_, width_, height_); !refusal.empty()) {
            LogPicture(run_, width_, height_, 0, 1, description_);
            RejectLargeBitmap(run_, refusal);
            return false;
        }
        rowPixels_ = static_cast<std::size_t>(shape.Width);
        laysOver_ = shape.HasAlpha && LaysOverBackgroundFirst(run_);
        fitter_.emplace(shape.Width, shape.Height, shape.Orientation, shape.HasAlpha,
                        !LaysOverBackgroundFirst(run_), run_.options.Picture);
        return true;
    }

    void Row(std::uint8_t* rgba) override {
        if (laysOver_) {
            LayPixelsOverBackground(rgba, rowPixels_, run_.options.Picture.Background);
        }
        fitter_->Row(rgba);
    }

    std::uint8_t* RowInPlace() override { return fitter_->NextRowInPlace(); }

    // After a decoding that succeeded: the picture's log lines and its way on.
    void Write(bool lastBitmap) {
        if (!fitter_) {
            return;
        }
        LogPicture(run_, width_, height_, 0, 1, description_);
        Picture fitted = fitter_->Finish();
        fitter_.reset();
        WriteFitted(run_, fitted, lastBitmap);
    }

  private:
    RunState& run_;
    std::int32_t width_ = 0;
    std::int32_t height_ = 0;
    std::string description_;
    std::size_t rowPixels_ = 0;
    bool laysOver_ = false;
    std::optional<RowFitter> fitter_;
};

void RejectDecoded(RunState& run, const std::string& refusal) {
    const std::string logged =
        refusal == kFileTooLargeToDecode ? std::string(kTooLargeToDecodeLine) : ErrorLine(refusal);
    RejectInput(run, refusal.c_str(), kInputFormatError, logged.c_str());
}

}  // namespace

const PictureDecoder* PictureDecoderFor(RunState& run) {
    InputFile& input = run.input;
    const auto available =
        static_cast<std::size_t>(std::min<std::int64_t>(input.KnownSize(), kHeadBytes));
    const std::uint8_t* bytes = input.Contiguous(available);
    if (bytes == nullptr) {
        return nullptr;
    }
    const std::span<const std::uint8_t> head(bytes, available);
    const PictureDecoder* decoder = DecoderFor(head, run.options);
    if (decoder == &BitmapDecoder() && !run.options.Picture.ChangesPixels() &&
        !ReadsAlpha(run.Format) && IndexBits(run.Format) == 0 && !IsPanel(run.Format) &&
        run.options.Lvgl.Version == 0 && IsPlainBitmap(head, input.KnownSize())) {
        return nullptr;
    }
    return decoder;
}

void ConvertPicture(RunState& run, const PictureDecoder& decoder, bool lastInput) {
    if (&decoder == &BitmapDecoder()) {
        FittingRows rows(run);
        if (const std::string refusal = DecodeBitmapRows(run.input, rows); !refusal.empty()) {
            RejectInput(run, refusal.c_str(), kInputFormatError, ErrorLine(refusal).c_str());
            return;
        }
        rows.Write(lastInput);
        return;
    }
    const bool keepPalette = decoder.KeepsPalettes() && KeepsFilePalette(run);
    if (decoder.DecodesRows() && !(run.options.Picture.AllFrames && decoder.HasFrames()) &&
        !keepPalette) {
        FittingRows rows(run);
        if (const std::string refusal = decoder.DecodeRows(run.input, rows); !refusal.empty()) {
            RejectDecoded(run, refusal);
            return;
        }
        rows.Write(lastInput);
        return;
    }
    std::vector<std::uint8_t> file;
    if (!run.input.ReadRest(file, kMostPictureFileBytes)) {
        RejectDecoded(run, kFileTooLargeToDecode);
        return;
    }
    DecodeRequest request;
    request.AllFrames = run.options.Picture.AllFrames;
    request.KeepPalette = keepPalette;
    std::string description;
    // Only the frames of an animation are named by number; a still picture
    // keeps its name.
    const bool numbered = request.AllFrames && decoder.HasFrames();
    const int frameCount = decoder.HasFrames() ? decoder.CountFrames(file) : 1;
    // lv_animimg_set_src counts LVGL 8's frames in a byte: the array of a
    // longer animation would not play as it reads.
    if (numbered && run.options.Lvgl.Version == 8 && frameCount > kLvgl8MostFrames) {
        RejectInput(run, kLvgl8FramesBox, kInputFormatError, kLvgl8FramesLine);
        return;
    }
    // A frame is written once the next one has come, so that the run's very
    // last bitmap is known when its closing line is due.
    Picture pending;
    int pendingNumber = 0;
    const FrameSink sink = [&](Picture& frame, int frameNumber) {
        if (pendingNumber > 0) {
            ConvertFrame(run, pending, numbered ? pendingNumber : 0,
                         std::max(frameCount, pendingNumber), description, false);
        }
        pending = std::move(frame);
        pendingNumber = frameNumber;
    };
    const std::string refusal = decoder.Decode(file, request, description, sink);
    if (!refusal.empty()) {
        RejectInput(run, refusal.c_str(), kInputFormatError, ErrorLine(refusal).c_str());
        return;
    }
    std::vector<std::uint8_t>().swap(file);
    if (pendingNumber > 0) {
        ConvertFrame(run, pending, numbered ? pendingNumber : 0,
                     std::max(frameCount, pendingNumber), description, lastInput);
    }
    if (numbered && run.options.Lvgl.Version != 0 && !run.FileError) {
        WriteLvglFrames(run);
    }
    run.FrameNumber = 0;
}

std::int32_t CountBitmaps(const RunOptions& options, std::span<const std::string> inputs) {
    std::int32_t count = 0;
    for (const std::string& path : inputs) {
        std::int32_t frames = 1;
        try {
            InputFile input;
            const std::string readingPath =
                options.ReadingPathFor && !path.empty() ? options.ReadingPathFor(path) : path;
            // Only an animation is read whole to be counted: a large still
            // picture costs no memory before its turn.
            if (!path.empty() && input.Open(readingPath)) {
                const auto available =
                    static_cast<std::size_t>(std::min<std::int64_t>(input.KnownSize(), kHeadBytes));
                const std::uint8_t* head = input.Contiguous(available);
                const PictureDecoder* decoder =
                    head != nullptr ? DecoderFor({head, available}, options) : nullptr;
                std::vector<std::uint8_t> file;
                if (decoder != nullptr && decoder->HasFrames() &&
                    input.ReadRest(file, kMostPictureFileBytes)) {
                    frames = std::max(1, decoder->CountFrames(file));
                }
            }
            input.CloseQuietly();
        } catch (const IoError&) {
        }
        count += frames;
    }
    return count;
}

}  // namespace kestrin
