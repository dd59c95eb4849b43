#include "run/conversion_run.h"

#include <vector>

#include "platform/io_error.h"
#include "platform/output_naming.h"
#include "read/bitmap_reader.h"
#include "run/picture_reader.h"
#include "state/run_state.h"
#include "write/displayed_pixels.h"
#include "write/file_bytes.h"
#include "write/output_writer.h"

namespace kestrin {

namespace {

// The run's inputs are copied once at the start: a front end that pumps its
// messages during the run may change its selection meanwhile.
std::vector<std::string> TakeInputs(std::int32_t count, std::span<const std::string> selectedFiles,
                                    const std::string& edit1Text) {
    std::vector<std::string> inputs;
    if (count == 1) {
        inputs.push_back(edit1Text);
    } else if (count > 1) {
        inputs.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            auto index = static_cast<std::size_t>(i);
            inputs.push_back(index < selectedFiles.size() ? selectedFiles[index] : std::string{});
        }
    }
    return inputs;
}

// Steps 13 to 16 of a plain bitmap; false when it was refused before its
// dimensions were read, which leaves it without a result line.
bool ConvertPlainBitmap(RunState& run, bool lastInput) {
    if (!ReadBitmapHeader(run)) {
        return false;
    }
    ReadPixelFormat(run);
    if (!run.FileError && run.HeaderMode) {
        CheckBitmapFitsRow(run);
    }
    // The array is declared with the first bitmap whose pixels were all read,
    // so a row never comes from a bitmap cut short and the array is never
    // empty; that bitmap's lines wait until its pixels are in.
    const bool declaresArray =
        !run.FileError && run.HeaderMode && !run.DeclarationWritten && run.info.PixelCount > 0;
    if (!run.FileError && run.HeaderMode && !declaresArray) {
        WriteBitmapComment(run);
    }
    ReadPixels(run);
    if (declaresArray) {
        if (!run.FileError) {
            WriteArrayDeclaration(run);
        }
        WriteBitmapComment(run);
    }
    if (!run.FileError) {
        WritePixelData(run, lastInput);
        ReportBitmapWritten(run);
    }
    return true;
}

// Steps 10 to 17 of one input that has a path: open, check, read, write.
void ConvertInput(RunState& run, std::int32_t index, std::int32_t count,
                  const std::string& outputPath) {
    RunFeedback& feedback = run.feedback;
    OpenInput(run);
    if (index == 1) {
        run.OutputOpen = OpenOutput(run, outputPath, run.BitmapCount);
        if (!run.OutputOpen) {
            feedback.AppendLog("Error opening file...!");
            return;
        }
    }
    // A file's own bytes, whatever it holds, are never read as a picture.
    if (run.Format == PixelFormat::File && !run.FileError) {
        ConvertFileBytes(run, index == count);
        feedback.AppendLog(run.FileError ? kConversionErrorsLine : kConversionFinishedLine);
        return;
    }
    if (run.options.DecodesPictures && !run.FileError) {
        if (const PictureDecoder* decoder = PictureDecoderFor(run)) {
            ConvertPicture(run, *decoder, index == count);
            feedback.AppendLog(run.FileError ? kConversionErrorsLine : kConversionFinishedLine);
            return;
        }
    }
    bool resultLine = true;
    try {
        resultLine = ConvertPlainBitmap(run, index == count);
    } catch (const IoError& error) {
        // Where the window's run ends, a front end with words of its own
        // passes over a bitmap cut short as over any picture that is.
        if (!run.options.SystemReasonText || error.Code() != io_code::kReadPastEnd) {
            throw;
        }
        resultLine = RejectCutBitmap(run);
    }
    if (resultLine) {
        feedback.AppendLog(run.FileError ? kConversionErrorsLine : kConversionFinishedLine);
    }
}

}  // namespace

void RunConversion(std::int32_t SelectedCount, std::span<const std::string> SelectedFiles,
                   const std::string& Edit1Text, const std::string& OutputTypeCaption,
                   const std::string& OutputColorCaption, RunFeedback& frontEnd,
                   std::string& OutputPath, const RunOptions& options) {
    // The stages share one bitmap record and one pixel store, so a run that
    // a front end starts from inside a pump of another run does nothing.
    static bool active = false;
    if (active) {
        return;
    }
    struct ActiveGuard {
        ActiveGuard() { active = true; }
        ~ActiveGuard() { active = false; }
    } guard;

    RunState run(frontEnd);
    run.options = options;
    RunFeedback& feedback = run.feedback;
    run.HeaderMode = OutputTypeCaption == "Header";
    run.ColorMode = OutputColorCaption == "Color";
    run.Format = options.Format.value_or(run.ColorMode ? PixelFormat::Rgb888 : PixelFormat::Grey8);
    run.ColorMode = ReadsColour(run.Format);
    run.Invert =
        options.Invert && (run.Format == PixelFormat::Mono1 || run.Format == PixelFormat::Grey2 ||
                           run.Format == PixelFormat::Grey4);
    feedback.SetProgress(0);
    const std::int32_t count = SelectedCount;
    const std::vector<std::string> inputs = TakeInputs(count, SelectedFiles, Edit1Text);
    run.Inputs = inputs;
    run.OutputOpen = false;
    if (count < 1) {
        return;
    }
    run.BitmapCount = count;
    if (options.DecodesPictures && options.Picture.AllFrames) {
        run.BitmapCount = CountBitmaps(options, inputs);
    }

    try {
        for (std::int32_t index = 1; index <= count; ++index) {
            feedback.SetProgress(static_cast<int>(std::int64_t{index} * 100 / count));
            run.InputPath = inputs[static_cast<std::size_t>(index - 1)];
            feedback.AppendLog(kSeparatorLine);
            feedback.AppendLog(kInputFileLabel + run.InputPath);
            if (run.InputPath.empty()) {
                if (options.SystemReasonText) {
                    feedback.ShowError("empty file name", "Input File Error");
                }
                feedback.AppendLog("No File given");
                continue;
            }
            if (index == 1) {
                const char* extension = run.HeaderMode ? ".h" : ".dat";
                if (options.Lvgl.Version != 0) {
                    extension = run.HeaderMode ? ".c" : ".bin";
                }
                OutputPath = options.OutputPathOverride.empty()
                                 ? OutputPathWithExtension(run.InputPath, extension)
                                 : options.OutputPathOverride;
                feedback.ShowOutputPath(OutputPath);
                feedback.SetStatus("Output File : " + OutputPath);
                feedback.AppendLog("Output file:" + OutputPath);
            } else {
                feedback.AppendLog("(previous Output file will be appended)");
            }
            ConvertInput(run, index, count, OutputPath);
            feedback.PumpMessages();
            run.input.Close();
        }
        if (run.OutputOpen) {
            CloseOutput(run);
        }
    } catch (const IoError&) {
        // The run ends here, but its files do not stay open, and what the
        // output buffer holds still reaches the disk if it can. Whole blocks
        // still in the buffer were made before this error, so 128-byte
        // writes would have met a failure of theirs first: that one counts.
        run.input.CloseQuietly();
        try {
            run.output.WriteWholeBlocks();
        } catch (const IoError&) {
            run.output.CloseQuietly();
            throw;
        }
        run.output.CloseQuietly();
        throw;
    }
}

}  // namespace kestrin
