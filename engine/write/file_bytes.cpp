#include "write/file_bytes.h"

#include "state/reject_input.h"
#include "state/run_texts.h"
#include "write/lvgl_output.h"
#include "write/output_writer.h"
#include "write/writer_state.h"

namespace kestrin {

namespace {

// Far beyond the flash of any chip these files are meant for.
constexpr std::int64_t kMostFileBytes = std::int64_t{16} << 20;

}  // namespace

void ConvertFileBytes(RunState& run, bool lastInput) {
    std::vector<std::uint8_t>& bytes = WriterOf(run).FileBytes;
    bytes.clear();
    if (!run.input.ReadRest(bytes, kMostFileBytes)) {
        RejectInput(run, kFileTooLargeBox, kInputFormatError, kFileTooLargeLine);
        return;
    }
    // The bytes stand in for a bitmap one row high, so that the row-size rules
    // of the header count them.
    BitmapInfo& info = run.info;
    info.Width = static_cast<std::int32_t>(bytes.size());
    info.Height = 1;
    info.PixelCount = info.Width;
    info.BitsPerPixel = 8;
    run.FrameNumber = 0;
    run.feedback.AppendLog(FileSizeLine(static_cast<std::int64_t>(bytes.size())));
    run.Report.Kind = "file";
    run.Report.Width = run.Report.ConvertedWidth = info.Width;
    run.Report.Height = run.Report.ConvertedHeight = 1;
    if (run.options.Lvgl.Version != 0) {
        WriteLvglFileBytes(run);
        return;
    }
    if (run.HeaderMode && !CheckBitmapFitsRow(run)) {
        return;
    }
    if (run.HeaderMode) {
        if (!WriterOf(run).DeclarationWritten) {
            WriteArrayDeclaration(run);
        }
        WriteBitmapComment(run);
    }
    WritePixelData(run, lastInput);
}

}  // namespace kestrin
