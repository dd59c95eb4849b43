/*
 * Turns a block of fuzzer bytes into a command line, runs the program's entry point inside this
 * process and returns the first broken rule as text, or an empty string. RunCommandLine gets a
 * plan from PlanOf; Execute lays out the run's folder, swaps the standard streams and records a
 * Run; Check judges that record together with the folder on disk. Check therefore has to come
 * before the next Execute, which empties the folder. A dry run that succeeds can be followed by
 * the real one, whose byte count must match the forecast. Folder, streams and signal handlers are
 * process-wide, so calls must not overlap.
 */
#include "command_line_harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <vector>

#include "command_line_input.h"
#include "fixed_clock.h"
#include "platform/date_time_text.h"
#include "temp_folder.h"

int RunKestrinConvert(int argc, char* argv[]);

namespace kestrin::fuzzing {

namespace {

namespace fs = std::filesystem;

// A stream of the program's that the harness reads afterwards. The program
// closes standard output itself at its end; the stream tells whether it did.
struct Capture {
    std::string text;
    // Execute closes the stream itself only while this is false, since a second fclose on the same
    // FILE is undefined.
    bool closed = false;
    // Plays a full disk: CaptureWrite then keeps no text and sets ENOSPC.
    bool fails = false;
};

ssize_t CaptureWrite(void* cookie, const char* bytes, std::size_t size) {
    auto* capture = static_cast<Capture*>(cookie);
    if (capture->fails) {
        errno = ENOSPC;
        return -1;
    }
    capture->text.append(bytes, size);
    return static_cast<ssize_t>(size);
}

int CaptureClose(void* cookie) {
    static_cast<Capture*>(cookie)->closed = true;
    return 0;
}

// The stream holds the address of `capture`, which must stay in place until the stream is closed.
// Text may sit in the stream's buffer until then.
std::FILE* Open(Capture& capture) {
    cookie_io_functions_t functions{};
    functions.write = CaptureWrite;
    functions.close = CaptureClose;
    return fopencookie(&capture, "w", functions);
}

// What a run must not disturb in the process: its folder (the fuzzer's
// paths are relative to it), its standard input, the fuzzer's signal
// handlers (the program installs its own for its temporary files).
struct Process {
    // Declared first because the initialiser of `folder` reads its path, and members are
    // initialised in declaration order.
    kestrin::testing::TempFolder scratch;
    fs::path folder = scratch.Path() / "run";
    // A descriptor rather than a path, so that fchdir finds the way back wherever the program has
    // moved to.
    int workingFolder = -1;
    int standardInput = -1;
    std::map<int, struct sigaction> handlers;

    Process() {
        // TMPDIR points here, so temporary files that follow it land where Check looks for
        // leftovers.
        fs::create_directories(folder / "tmp");
        ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        workingFolder = ::open(".", O_RDONLY | O_DIRECTORY);
        standardInput = ::dup(STDIN_FILENO);
        for (int signal :
             {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            ::sigaction(signal, nullptr, &handlers[signal]);
        }
        SetClockForTesting(kestrin::testing::FixedMoment);
    }
};

// Execute calls this before its first run, so the handlers and standard input saved are those from
// before the program touched them.
Process& TheProcess() {
    static Process process;
    return process;
}

// Every file and folder below the run's folder with its size, but the
// temporary folder.
std::map<std::string, std::uintmax_t> Listing(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> listing;
    std::error_code error;
    // An error ends the walk without throwing, and the listing keeps what was found so far.
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // fs::relative resolves symbolic links, so a link to an existing file is listed under its
        // target's path.
        const std::string path = fs::relative(it->path(), folder).string();
        std::error_code sizeError;
        listing[path] = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
    }
    return listing;
}

// Keeps the folder itself and makes tmp anew, as TMPDIR still names it. A symbolic link is removed
// without touching its target.
void Empty(const fs::path& folder) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        fs::remove_all(entry.path(), error);
    }
    fs::create_directories(folder / "tmp", error);
}

// The lines of the program's stderr, with the progress line (shown where
// stderr is a terminal) taken out.
std::vector<std::string> ErrorLines(std::string text) {
    // For "\r50%\033[Kabc", at is 0 and end is 4, so 7 characters go and "abc" stays. Without the
    // erase sequence only the carriage return goes; either way each pass removes one, so the loop
    // ends.
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;) {
        const std::size_t end = text.find("\033[K", at);
        text.erase(at, end == std::string::npos ? 1 : end + 3 - at);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty line.
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

const std::string kTryHelpLine = "Try 'kestrin-convert --help' for more information.";

// One run of the program: what it was given and what it did.
struct Run {
    std::vector<std::string> arguments;  // argv[0] on
    int status = 0;
    Capture output;
    Capture error;
    std::map<std::string, std::uintmax_t> before;  // the folder, before and after
    std::map<std::string, std::uintmax_t> after;

    std::string Command() const {
        std::string command;
        for (const std::string& argument : arguments) {
            command += " '" + argument + "'";
        }
        return command;
    }
    // Lists new paths only. A file overwritten under its old name is not among them, which is why
    // Check also compares the kept files' contents.
    std::vector<std::string> Made() const {
        std::vector<std::string> made;
        for (const auto& [path, size] : after) {
            if (!before.contains(path)) {
                made.push_back(path);
            }
        }
        return made;
    }
};

std::string Check(const CommandLinePlan& plan, const Run& run) {
    const int status = run.status;
    const Capture& error = run.error;
    const auto& after = run.after;
    if (status != 0 && status != 1 && status != 2 && status != 64) {
        return "exit status " + std::to_string(status);
    }
    const std::vector<std::string> lines = ErrorLines(error.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool tryHelp = lines[i] == kTryHelpLine;
        // The hint must be the last line at exit 64 and appear nowhere else: of two lines, i = 0
        // must not be the hint and i = 1 must.
        if (tryHelp != (status == 64 && i + 1 == lines.size())) {
            return "stderr line " + std::to_string(i + 1) + " of " + std::to_string(lines.size()) +
                   " at exit " + std::to_string(status) + ": " + lines[i];
        }
        if (!tryHelp && !lines[i].starts_with("kestrin-convert: ")) {
            return "stderr line not naming the program: " + lines[i];
        }
    }
    // One line for the error itself, one for the hint.
    if (status == 64 && lines.size() != 2) {
        return "a usage error of " + std::to_string(lines.size()) + " lines on stderr";
    }
    for (const auto& [path, size] : after) {
        if (path.find(".tmp-") != std::string::npos || path.starts_with("tmp/")) {
            return "a temporary file left behind: " + path;
        }
    }
    const std::vector<std::string> made = run.Made();
    if ((status == 64 || plan.dryRun || plan.exits) && !made.empty()) {
        return "a file made by a run that writes none: " + made.front();
    }
    bool keptReplaced = false;
    for (const char* kept : kKeptFiles) {
        keptReplaced =
            keptReplaced || kestrin::testing::ReadFile(TheProcess().folder / kept) != kKeptContent;
    }
    // Success has to leave some trace: a new path, a replaced kept file, or output sent to
    // standard output.
    if (status == 0 && !plan.dryRun && !plan.exits && !plan.outputToStandardOutput &&
        made.empty() && !keptReplaced) {
        return "a run that succeeded without an output file";
    }
    // A run that fails leaves the files it would have replaced as they were.
    const bool replaces = status == 0 || (status == 1 && plan.keepGoing);
    // Exit 1 with keepGoing is let through, since other inputs may have been written before the
    // run ended.
    if ((!replaces || plan.dryRun || plan.exits) && keptReplaced) {
        return "a run that writes nothing replaced a file that stood there";
    }
    // Looks at the link itself, so a regular file renamed over it is caught even when the contents
    // are right.
    if (!fs::is_symlink(TheProcess().folder / "link.h")) {
        return "the link link.h is no longer a link";
    }
    for (const std::string& path : made) {
        // The PNG signature alone takes 8 bytes.
        if (path.ends_with(".png") && after.at(path) < 8) {
            return "a preview too short to be a PNG: " + path;
        }
    }
    return {};
}

// What a dry run said it would write, in bytes; -1 where it said nothing would be.
long long BytesForeseen(const std::string& log) {
    const std::string tail = " bytes would be written\n";
    const std::size_t end = log.rfind(tail);
    if (end == std::string::npos) {
        return -1;
    }
    // In "so 64 bytes would be written\n" end is 5 and start is 2, which leaves "64". With the
    // number at the very start of the log, rfind gives npos and start + 1 wraps to 0.
    const std::size_t start = log.rfind(' ', end - 1);
    return std::stoll(log.substr(start + 1, end - start - 1));
}

}  // namespace

namespace {

// Runs the program over the plan's files, made anew, with `arguments` after argv[0].
Run Execute(const CommandLinePlan& plan, const std::vector<std::string>& arguments) {
    Process& process = TheProcess();
    Empty(process.folder);
    for (const auto& [path, bytes] : plan.files) {
        std::error_code error;
        // A trailing slash asks for a folder; any other path is a file whose parent folders are
        // made first.
        if (path.ends_with('/')) {
            fs::create_directories(process.folder / path, error);
            continue;
        }
        fs::create_directories((process.folder / path).parent_path(), error);
        std::ofstream(process.folder / path, std::ios::binary) << bytes;
    }
    for (const auto& [link, target] : plan.links) {
        std::error_code error;
        fs::create_symlink(target, process.folder / link, error);
    }
    // Lies beside the run's folder, not in it, so that it never shows up in a Listing.
    const fs::path inputPath = process.scratch.Path() / "standard-input";
    std::ofstream(inputPath, std::ios::binary) << plan.standardInput;
    const int input = ::open(inputPath.c_str(), O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    if (plan.standardInputClosed) {
        ::close(STDIN_FILENO);
    }
    // The stdin stream outlives each run; without this, buffered bytes or the end-of-file mark of
    // one run would reach the next.
    std::rewind(stdin);
    std::clearerr(stdin);
    if (plan.sourceDateEpoch) {
        ::setenv("SOURCE_DATE_EPOCH", plan.sourceDateEpoch->c_str(), 1);
    } else {
        ::unsetenv("SOURCE_DATE_EPOCH");
    }

    Run run;
    run.arguments = {"kestrin-convert"};
    run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
    // argv needs writable strings, and run.arguments must stay as given for the report. The
    // pointers hold because `copies` no longer grows.
    std::vector<std::string> copies = run.arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    // Taken once the plan's files are in place, so that Made does not count them.
    run.before = Listing(process.folder);
    run.output.fails = plan.standardOutputFails;
    std::FILE* const savedOutput = stdout;
    std::FILE* const savedError = stderr;
    // glibc allows stdout and stderr to be assigned. Only writes through these streams are
    // captured, not those made straight to descriptors 1 and 2.
    stdout = Open(run.output);
    stderr = Open(run.error);
    // Going on from another folder would let the program read and write there, so the process
    // stops.
    if (::chdir(process.folder.c_str()) != 0) {
        std::abort();
    }
    run.status = RunKestrinConvert(static_cast<int>(copies.size()), argv.data());
    if (!run.output.closed) {
        std::fclose(stdout);
    }
    // Closing flushes the rest into run.error.text. No flag is checked here, so the program has to
    // leave stderr open.
    std::fclose(stderr);
    stdout = savedOutput;
    stderr = savedError;
    for (const auto& [signal, handler] : process.handlers) {
        ::sigaction(signal, &handler, nullptr);
    }
    ::dup2(process.standardInput, STDIN_FILENO);
    if (::fchdir(process.workingFolder) != 0) {
        std::abort();
    }
    run.after = Listing(process.folder);
    // To see what an input runs: KESTRIN_FUZZ_SHOW=1 kestrin_fuzz_command_line FILE
    if (std::getenv("KESTRIN_FUZZ_SHOW") != nullptr) {
        // Comes after the streams are restored, so it reaches the real stderr and not the capture.
        std::fprintf(stderr, "command:%s\nexit %d\nstderr:\n%s", run.Command().c_str(), run.status,
                     run.error.text.c_str());
    }
    return run;
}

// A dry run that succeeded foretells the bytes that the same run writes.
std::string CheckForeseen(const CommandLinePlan& plan, const Run& dry) {
    const long long foreseen = BytesForeseen(dry.output.text);
    // Execute starts from a freshly laid out folder, so both runs meet the same files.
    const Run real = Execute(plan, plan.argumentsWithoutDryRun);
    if (real.status != 0) {
        return "the dry run succeeded, the run itself ended with exit " +
               std::to_string(real.status) + "\n  command:" + real.Command() + "\n  stderr:\n" +
               real.error.text;
    }
    // Stays -1 when no file is made, the value BytesForeseen gives for a log without a forecast,
    // so the two then agree.
    long long written = -1;
    if (plan.outputToStandardOutput) {
        written = static_cast<long long>(real.output.text.size());
    } else {
        for (const std::string& path : real.Made()) {
            // The preview is a second file beside the output, and its size is kept out of the
            // comparison.
            if (path != plan.previewPath) {
                written = static_cast<long long>(real.after.at(path));
            }
        }
    }
    if (written != foreseen) {
        return "a dry run foresaw " + std::to_string(foreseen) + " bytes, the run wrote " +
               std::to_string(written) + "\n  command:" + real.Command();
    }
    return {};
}

}  // namespace

std::string RunCommandLine(const std::uint8_t* data, std::size_t size) {
    const CommandLinePlan plan = PlanOf(data, size);
    const Run run = Execute(plan, plan.arguments);
    std::string problem = Check(plan, run);
    if (!problem.empty()) {
        return problem + "\n  command:" + run.Command() + "\n  stderr:\n" + run.error.text;
    }
    // A run that failed or exits early gives no forecast to test, and an empty
    // argumentsWithoutDryRun leaves no real run to compare with.
    if (plan.dryRun && run.status == 0 && !plan.exits && !plan.argumentsWithoutDryRun.empty()) {
        return CheckForeseen(plan, run);
    }
    return {};
}

}  // namespace kestrin::fuzzing
