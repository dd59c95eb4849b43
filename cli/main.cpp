// kestrin-convert: one conversion run from the command line, for scripts and
// build systems.

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "atomic_output.h"
#include "cli_feedback.h"
#include "command_line.h"
#include "file_list.h"
#include "lz4_compressor.h"
#include "option_help.h"
#include "picture_decoders.h"
#include "platform/io_error.h"
#include "platform/output_naming.h"
#include "platform/same_file.h"
#include "preview_png.h"
#include "run/conversion_run.h"
#include "source_date_epoch.h"
#include "standard_streams.h"
#include "system_reasons.h"
#include "utf8_command_line.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeRejected = 1;
constexpr int kExitIoError = 2;
constexpr int kExitUsage = 64;

// The path that stands for standard input, or, after -o, standard output.
const std::string kStandardStream = "-";

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "kestrin-convert: %s\n%s", kestrin::OneLine(reason).c_str(),
                 kestrin::cli::kTryHelp);
    return kExitUsage;
}

// `standardInputCopy`: the file that holds standard input, which is named
// as standard input; empty when there is none.
void ReportIoError(const kestrin::IoError& error, const std::string& standardInputCopy = {}) {
    const std::string reason = kestrin::cli::ReasonOf(error);
    const std::string path = !standardInputCopy.empty() && error.Path() == standardInputCopy
                                 ? std::string("standard input")
                                 : error.Path();
    kestrin::PrintError(path.empty() ? reason : path + ": " + reason);
}

// The reason of the first write to stdout that failed, kept before later
// calls change errno; 0 while none has.
int gStandardOutputError = 0;

void NoteStandardOutputError() {
    if (gStandardOutputError == 0 && std::ferror(stdout) != 0) {
        gStandardOutputError = errno;
    }
}

// Standard output is closed before the run's output replaces its target, so
// that a run whose log could not be written ends with exit 2 and leaves the
// target as it was.
bool CloseStandardOutput() {
    int error = gStandardOutputError;
    if (std::fflush(stdout) != 0 && error == 0) {
        error = errno;
    }
    const bool failedEarlier = std::ferror(stdout) != 0;
    if (std::fclose(stdout) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && failedEarlier) {
        error = EIO;  // a write that failed earlier, whose reason is gone
    }
    if (error == 0) {
        return true;
    }
    kestrin::PrintError("write error: " + kestrin::cli::SystemReason(error));
    return false;
}

int Finish(int status) {
    return CloseStandardOutput() ? status : kExitIoError;
}

bool StandardErrorIsTerminal() {
#ifdef _WIN32
    return _isatty(_fileno(stderr)) != 0;
#else
    return ::isatty(STDERR_FILENO) != 0;
#endif
}

// Why a dry run's target could not be created, as the creation would say:
// the system's code, or 0. Nothing is left behind of finding it out.
int TargetError(kestrin::cli::AtomicOutput& output, const std::string& target) {
    namespace fs = std::filesystem;
    const std::string probe = output.CreationPathFor(target);
    output.Discard();
    if (probe.empty()) {
        return output.CreationError();
    }
    // A target that is written in place (see AtomicOutput) is looked at.
    const fs::path path(std::u8string(target.begin(), target.end()));
    std::error_code error;
    if (fs::is_directory(path, error)) {
#ifdef _WIN32
        return ERROR_DIRECTORY;
#else
        return EISDIR;
#endif
    }
    if (!fs::exists(path, error) && path.has_parent_path() &&
        !fs::is_directory(path.parent_path(), error)) {
#ifdef _WIN32
        return ERROR_PATH_NOT_FOUND;
#else
        return ENOENT;
#endif
    }
    return 0;
}

// The reason a command line that names its files this way cannot run, or
// empty. `output` is the output's path as the run will name it (empty: none).
std::string FileUsageError(const kestrin::cli::CommandLine& line,
                           const std::vector<std::string>& files, const std::string& output) {
    const auto standardInputs = std::count(files.begin(), files.end(), kStandardStream);
    if (standardInputs > 1) {
        return "'-' (standard input) may stand only once among the FILEs";
    }
    if (standardInputs == 1 && std::find(line.fileLists.begin(), line.fileLists.end(),
                                         kStandardStream) != line.fileLists.end()) {
        return "standard input cannot be both a FILE and the --files-from list";
    }
    if (line.previewPath == kStandardStream) {
        return "--preview needs a FILE; standard output takes the output only";
    }
    // Standard input is no file that a path could name.
    std::vector<std::string> inputs;
    for (const std::string& file : files) {
        if (file != kStandardStream) {
            inputs.push_back(file);
        }
    }
    const bool outputIsFile = !output.empty() && output != kStandardStream;
    if (outputIsFile && kestrin::NamesOneOf(output, inputs)) {
        return "the output " + output + " is also an input";
    }
    if (!line.previewPath.empty()) {
        if (kestrin::NamesOneOf(line.previewPath, inputs)) {
            return "the preview " + line.previewPath + " is also an input";
        }
        if (outputIsFile &&
            kestrin::NamesOneOf(line.previewPath, std::vector<std::string>{output})) {
            return "the preview " + line.previewPath + " is also the output";
        }
    }
    return {};
}

// --dry-run's account: a line for each input that was converted, then the file.
void PrintDryRun(const kestrin::CliFeedback& feedback, const kestrin::cli::CommandLine& line,
                 const std::string& output, std::int64_t outputBytes) {
    for (const kestrin::InputReport& input : feedback.Reports()) {
        if (!input.Converted) {
            continue;
        }
        const std::string format = input.Format.empty()
                                       ? std::string(kestrin::PixelFormatName(line.format))
                                       : input.Format;
        std::printf("%s: %s, %lldx%lld, %d %s, converted %lldx%lld %s, %lld bytes\n",
                    input.Path.c_str(), input.Kind.c_str(), static_cast<long long>(input.Width),
                    static_cast<long long>(input.Height), input.Frames,
                    input.Frames == 1 ? "frame" : "frames",
                    static_cast<long long>(input.ConvertedWidth),
                    static_cast<long long>(input.ConvertedHeight), format.c_str(),
                    static_cast<long long>(input.DataBytes));
    }
    const char* shown = output == kStandardStream ? "standard output" : output.c_str();
    if (outputBytes < 0) {
        std::printf("%s: nothing would be written\n", shown);
        return;
    }
    std::printf("%s: %lld bytes would be written\n", shown, static_cast<long long>(outputBytes));
}

// The program's arguments in UTF-8, whatever the system gave; `argv` points
// into `arguments`.
struct Arguments {
    std::vector<std::string> arguments;
    std::vector<char*> argv;
};

Arguments Utf8Arguments(int argc, char* argv[]) {
    Arguments utf8{kestrin::Utf8CommandLine(argc, argv), {}};
    for (std::string& argument : utf8.arguments) {
        utf8.argv.push_back(argument.data());
    }
    utf8.argv.push_back(nullptr);
    return utf8;
}

// The run's options from the command line; a usage error, or empty.
std::string OptionsForRun(const kestrin::cli::CommandLine& line, kestrin::RunOptions& options) {
    options.ArrayName = line.arrayName;
    options.Format = line.format;
    options.Invert = line.invert;
    options.Decoders = kestrin::cli::CommandLineDecoders();
    options.Picture = line.picture;
    options.Layout = line.layout;
    options.Profile = kestrin::PictureProfile{kestrin::cli::SystemReason};
    options.Lvgl = line.lvgl;
    options.Lvgl.NameGiven = line.arrayNameGiven;
    if (line.lvgl.Version != 0) {
        options.Lz4 = kestrin::cli::Lz4Compressor();
        // RAW and RAW_ALPHA hold the file's own bytes; every other format decodes it.
        const bool raw =
            line.lvgl.Cf &&
            (*line.lvgl.Cf == kestrin::LvglCf::Raw || *line.lvgl.Cf == kestrin::LvglCf::RawAlpha ||
             *line.lvgl.Cf == kestrin::LvglCf::Raw8 || *line.lvgl.Cf == kestrin::LvglCf::RawAlpha8);
        options.Format = raw ? kestrin::PixelFormat::File : kestrin::PixelFormat::Rgb888;
        if (line.lvgl.Compression == kestrin::LvglCompression::Lz4 && options.Lz4 == nullptr) {
            return "this kestrin-convert was built without liblz4: --compress rle or none";
        }
    }
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        options.CreatedUtcSeconds = kestrin::cli::ParseSourceDateEpoch(epoch);
        if (!options.CreatedUtcSeconds) {
            return "SOURCE_DATE_EPOCH '" + std::string(epoch) + "' is not a number of seconds";
        }
    }
    return {};
}

// The inputs and the output as the run names them.
struct RunFiles {
    std::vector<std::string> inputs;
    std::string outputPath;   // as given, or '-' for standard output; empty: after the input
    std::string shownOutput;  // the output's path as the run will name it
    // The file that holds standard input, when it is among the inputs.
    std::string standardInputCopy;
};

// The FILEs and the lists' paths, checked against each other and against
// the output; the exit status of a run that cannot start, or none.
std::optional<int> CheckFiles(kestrin::cli::CommandLine& line, RunFiles& files) {
    std::vector<std::string>& inputs = files.inputs;
    inputs = std::move(line.files);
    try {
        for (const std::string& list : line.fileLists) {
            kestrin::cli::AppendFileList(list, inputs);
        }
    } catch (const kestrin::IoError& error) {
        ReportIoError(error);
        return Finish(kExitIoError);
    }
    if (inputs.empty()) {
        return UsageError("no FILE given");
    }
    if (line.layout.Style == kestrin::CodeStyle::Xbm && inputs.size() > 1) {
        return UsageError("--style xbm holds one picture: one FILE only");
    }
    if (line.lvgl.Version != 0 && !line.headerMode &&
        (inputs.size() > 1 || line.picture.AllFrames)) {
        return UsageError("an LVGL .bin file holds one picture: one FILE, no --frames all");
    }

    if (inputs.front().empty() && line.outputPath.empty() && inputs.size() > 1) {
        return UsageError("the first FILE is empty but would name the output: give -o FILE");
    }
    // Standard input as the first FILE sends the output, unnamed, to standard output.
    files.outputPath = line.outputPath;
    if (files.outputPath.empty() && inputs.front() == kStandardStream) {
        files.outputPath = kStandardStream;
    }
    const char* extension = line.headerMode ? ".h" : ".dat";
    if (line.lvgl.Version != 0) {
        extension = line.headerMode ? ".c" : ".bin";
    }
    files.shownOutput = !files.outputPath.empty() || inputs.front().empty()
                            ? files.outputPath
                            : kestrin::OutputPathWithExtension(inputs.front(), extension);
    if (std::string error = FileUsageError(line, inputs, files.shownOutput); !error.empty()) {
        return UsageError(error);
    }
    return std::nullopt;
}

// Where the run reads and writes: standard input read whole into a file
// first (a picture's decoder needs its size, and --frames all reads it
// twice); the output made beside its target, which it replaces at the end,
// or, for standard output or one that is only counted, among the temporary
// files; and the preview gathered from the bitmaps written. The exit status
// of a run that cannot start, or none.
std::optional<int> RouteFiles(const kestrin::cli::CommandLine& line, RunFiles& files,
                              kestrin::cli::AtomicOutput& standardInputCopy,
                              kestrin::cli::AtomicOutput& output, kestrin::cli::Preview& preview,
                              kestrin::RunOptions& options) {
    options.OutputPathOverride = files.outputPath;
    const std::vector<std::string>& inputs = files.inputs;
    if (std::find(inputs.begin(), inputs.end(), kStandardStream) != inputs.end()) {
        try {
            const std::string copy =
                standardInputCopy.CreationPathFor(kestrin::cli::TemporaryFolder() + "stdin");
            if (copy.empty()) {
                throw kestrin::native::SystemError(standardInputCopy.CreationError(),
                                                   kestrin::cli::TemporaryFolder());
            }
            files.standardInputCopy = copy;
            kestrin::cli::CopyStandardInputTo(copy, "standard input");
            options.ReadingPathFor = [copy](const std::string& path) {
                return path == kStandardStream ? copy : path;
            };
        } catch (const kestrin::IoError& error) {
            ReportIoError(error);
            return Finish(kExitIoError);
        }
    }
    options.PictureNameFor = [](const std::string& path) {
        return path == kStandardStream ? std::string("stdin") : kestrin::PictureNameOf(path);
    };

    const bool outputAside = files.shownOutput == kStandardStream || line.dryRun;
    options.CreationPathFor = [&output, outputAside](const std::string& target) {
        if (outputAside && target != kStandardStream) {
            if (const int error = TargetError(output, target); error != 0) {
                throw kestrin::native::SystemError(error, target);
            }
        }
        const std::string path = output.CreationPathFor(
            outputAside ? kestrin::cli::TemporaryFolder() + "kestrin-convert-output" : target);
        if (path.empty()) {
            throw kestrin::native::SystemError(output.CreationError(), target);
        }
        return path;
    };
    if (!line.previewPath.empty() && !line.dryRun) {
        options.BitmapWritten = [&preview](std::int32_t width, std::int32_t height,
                                           std::vector<std::uint8_t> rgb) {
            preview.Add(width, height, std::move(rgb));
        };
        options.RgbaBitmapWritten = [&preview](std::int32_t width, std::int32_t height,
                                               std::vector<std::uint8_t> rgba) {
            preview.AddRgba(width, height, std::move(rgba));
        };
    }
    return std::nullopt;
}

// What the run leaves: with --dry-run its account, for standard output the
// output's bytes, else the output and the preview in place of their
// targets. With -k a run keeps what it converted, but a run that converted
// nothing has nothing to keep. The program's exit status.
int FinishRun(const kestrin::cli::CommandLine& line, const RunFiles& files,
              const kestrin::CliFeedback& feedback, kestrin::cli::AtomicOutput& output,
              const kestrin::cli::Preview& preview, int status) {
    const bool keep =
        feedback.OutputComplete() &&
        (status == kExitAllConverted ||
         (status == kExitSomeRejected && line.keepGoing && feedback.FinishedInputs() > 0));
    if (line.dryRun) {
        std::int64_t bytes = -1;
        if (keep) {
            std::error_code error;
            const std::string& written = output.Temporary();
            const auto size =
                std::filesystem::file_size(std::u8string(written.begin(), written.end()), error);
            bytes = error ? -1 : static_cast<std::int64_t>(size);
        }
        PrintDryRun(feedback, line, files.shownOutput, bytes);
        output.Discard();
        return Finish(status);
    }
    if (files.shownOutput == kStandardStream) {
        if (keep) {
            kestrin::cli::CopyToStandardOutput(output.Temporary());
            NoteStandardOutputError();
        }
        output.Discard();
        return Finish(status);
    }
    status = Finish(status);
    if (!keep || status == kExitIoError) {
        output.Discard();
        return status;
    }
    // The preview goes with the output it shows: made beside its target
    // first, so that a preview that cannot be written keeps the output from
    // replacing its own, and committed right after it.
    kestrin::cli::AtomicOutput previewOutput;
    if (const std::string refusal = preview.SizeRefusal();
        !line.previewPath.empty() && !refusal.empty()) {
        kestrin::PrintError(line.previewPath + ": " + refusal);
        output.Discard();
        return kExitIoError;
    }
    try {
        if (!line.previewPath.empty() && !preview.Empty()) {
            kestrin::cli::WritePreview(preview, line.previewPath, previewOutput);
        }
    } catch (const kestrin::IoError& error) {
        ReportIoError(error);
        output.Discard();
        return kExitIoError;
    }
    try {
        output.Commit();
        previewOutput.Commit();
    } catch (const kestrin::IoError& error) {
        ReportIoError(error);
        return kExitIoError;
    }
    return status;
}

}  // namespace

int main(int argc, char* argv[]) {
    // The run lasts from here: reading standard input is part of it.
    const auto started = std::chrono::steady_clock::now();
    kestrin::cli::KeepReports({});
    std::setlocale(LC_ALL, "");
    kestrin::UseUtf8Console();
    Arguments arguments = Utf8Arguments(argc, argv);
    // A closed pipe on stdout is a write error like any other (exit 2), not
    // a silent death that skips the clean-up.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    using kestrin::cli::CommandLine;

    CommandLine line = kestrin::cli::ParseCommandLine(static_cast<int>(arguments.arguments.size()),
                                                      arguments.argv.data());
    switch (line.action) {
        case CommandLine::Action::kUsageError:
            return UsageError(line.usageError);
        case CommandLine::Action::kHelp:
            std::fputs(kestrin::cli::UsageText().c_str(), stdout);
            NoteStandardOutputError();
            return Finish(kExitAllConverted);
        case CommandLine::Action::kListOptions:
            std::fputs(kestrin::cli::OptionsJson().c_str(), stdout);
            NoteStandardOutputError();
            return Finish(kExitAllConverted);
        case CommandLine::Action::kVersion:
            std::puts("Kestrin Media Converter V3.2");
            return Finish(kExitAllConverted);
        case CommandLine::Action::kConvert:
            break;
    }

    kestrin::RunOptions options;
    if (std::string error = OptionsForRun(line, options); !error.empty()) {
        return UsageError(error);
    }
    RunFiles files;
    if (std::optional<int> refused = CheckFiles(line, files)) {
        return *refused;
    }
    kestrin::cli::AtomicOutput standardInputCopy;
    kestrin::cli::AtomicOutput output;
    kestrin::cli::Preview preview(line.previewScale);
    if (std::optional<int> failed =
            RouteFiles(line, files, standardInputCopy, output, preview, options)) {
        return *failed;
    }

    const auto count = static_cast<std::int32_t>(files.inputs.size());
    kestrin::CliFeedback feedback(
        line.quiet || line.dryRun || files.shownOutput == kStandardStream, count,
        StandardErrorIsTerminal(), started,
        kestrin::ProgressAfter(std::getenv("KESTRIN_TEST_PROGRESS_AFTER_MS")));
    std::string runOutputPath;
    int status = kExitAllConverted;
    try {
        kestrin::RunConversion(
            count, files.inputs, files.inputs.front(), line.headerMode ? "Header" : "Binary",
            ReadsColour(line.format) ? "Color" : "Mono", feedback, runOutputPath, options);
        status = feedback.FinishedInputs() == count ? kExitAllConverted : kExitSomeRejected;
    } catch (const kestrin::IoError& error) {
        feedback.EraseProgress();
        ReportIoError(error, files.standardInputCopy);
        status = kExitIoError;
    }
    feedback.EraseProgress();
    kestrin::cli::KeepReports(feedback.Reports());
    return FinishRun(line, files, feedback, output, preview, status);
}
