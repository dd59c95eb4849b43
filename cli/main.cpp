// kestrin-convert: one conversion run from the command line, for scripts and
// build systems.

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "atomic_output.h"
#include "cli_feedback.h"
#include "command_line.h"
#include "file_list.h"
#include "picture_decoders.h"
#include "platform/io_error.h"
#include "preview_png.h"
#include "run/conversion_run.h"
#include "source_date_epoch.h"
#include "utf8_command_line.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeRejected = 1;
constexpr int kExitIoError = 2;
constexpr int kExitUsage = 64;

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "kestrin-convert: %s\n%s", reason.c_str(), kestrin::cli::kUsage);
    return kExitUsage;
}

void ReportIoError(const kestrin::IoError& error) {
    const std::string message = kestrin::WithFullStop(error.Message());
    kestrin::PrintError(error.Path().empty() ? message : error.Path() + ": " + message);
}

// Standard output is closed before the run's output replaces its target, so
// that a run whose log could not be written ends with exit 2 and leaves the
// target as it was.
bool CloseStandardOutput() {
    int error = std::fflush(stdout) != 0 ? errno : 0;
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
    kestrin::PrintError(std::string("write error: ") + std::strerror(error));
    return false;
}

int Finish(int status) {
    return CloseStandardOutput() ? status : kExitIoError;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setlocale(LC_ALL, "");
    kestrin::UseUtf8Console();
    std::vector<std::string> arguments = kestrin::Utf8CommandLine(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& argument : arguments) {
        utf8Argv.push_back(argument.data());
    }
    utf8Argv.push_back(nullptr);
    argc = static_cast<int>(arguments.size());
    argv = utf8Argv.data();
    // A closed pipe on stdout is a write error like any other (exit 2), not
    // a silent death that skips the clean-up.
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
    using kestrin::cli::CommandLine;

    CommandLine line = kestrin::cli::ParseCommandLine(argc, argv);
    switch (line.action) {
        case CommandLine::Action::kUsageError:
            return UsageError(line.usageError);
        case CommandLine::Action::kHelp:
            std::fputs(kestrin::cli::kUsage, stdout);
            return Finish(kExitAllConverted);
        case CommandLine::Action::kVersion:
            std::puts("Kestrin Media Converter V3.2");
            return Finish(kExitAllConverted);
        case CommandLine::Action::kConvert:
            break;
    }

    kestrin::RunOptions options;
    options.OutputPathOverride = line.outputPath;
    options.ArrayName = line.arrayName;
    options.Format = line.format;
    options.Invert = line.invert;
    options.DecodesPictures = true;
    options.Decoders = kestrin::cli::CommandLineDecoders();
    options.Picture = line.picture;
    options.Layout = line.layout;
    options.NamesWithoutExtension = true;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
        options.CreatedUtcSeconds = kestrin::cli::ParseSourceDateEpoch(epoch);
        if (!options.CreatedUtcSeconds) {
            return UsageError("SOURCE_DATE_EPOCH '" + std::string(epoch) +
                              "' is not a number of seconds");
        }
    }

    std::vector<std::string> files = std::move(line.files);
    try {
        for (const std::string& list : line.fileLists) {
            kestrin::cli::AppendFileList(list, files);
        }
    } catch (const kestrin::IoError& error) {
        ReportIoError(error);
        return Finish(kExitIoError);
    }
    if (files.empty()) {
        return UsageError("no FILE given");
    }
    if (line.layout.Style == kestrin::CodeStyle::Xbm && files.size() > 1) {
        return UsageError("--style xbm holds one picture: one FILE only");
    }

    kestrin::cli::AtomicOutput output;
    options.CreationPathFor = [&output](const std::string& target) {
        return output.CreationPathFor(target);
    };
    kestrin::cli::Preview preview(line.previewScale);
    if (!line.previewPath.empty()) {
        options.BitmapWritten = [&preview](std::int32_t width, std::int32_t height,
                                           std::vector<std::uint8_t> rgb) {
            preview.Add(width, height, std::move(rgb));
        };
    }
    const auto count = static_cast<std::int32_t>(files.size());
    kestrin::CliFeedback feedback(line.quiet);
    std::string outputPath;
    int status = kExitAllConverted;
    try {
        kestrin::RunConversion(count, files, files.front(), line.headerMode ? "Header" : "Binary",
                               ReadsColour(line.format) ? "Color" : "Mono", feedback, outputPath,
                               options);
        feedback.EndRun();
        status = feedback.FinishedInputs() == count ? kExitAllConverted : kExitSomeRejected;
    } catch (const kestrin::IoError& error) {
        ReportIoError(error);
        status = kExitIoError;
    }
    status = Finish(status);

    const bool keep =
        status == kExitAllConverted || (status == kExitSomeRejected && line.keepGoing);
    if (!keep || !feedback.OutputClosed()) {
        output.Discard();
        return status;
    }
    // The preview goes with the output it shows: made beside its target
    // first, so that a preview that cannot be written keeps the output from
    // replacing its own, and committed right after it.
    kestrin::cli::AtomicOutput previewOutput;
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
