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
    bool closed = false;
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
    kestrin::testing::TempFolder scratch;
    fs::path folder = scratch.Path() / "run";
    int workingFolder = -1;
    int standardInput = -1;
    std::map<int, struct sigaction> handlers;

    Process() {
        fs::create_directories(folder / "tmp");
        ::setenv("TMPDIR", (folder / "tmp").c_str(), 1);
        workingFolder = ::open(".", O_RDONLY | O_DIRECTORY);
        standardInput = ::dup(STDIN_FILENO);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
            ::sigaction(signal, nullptr, &handlers[signal]);
        }
        SetClockForTesting(kestrin::testing::FixedMoment);
    }
};

Process& TheProcess() {
    static Process process;
    return process;
}

// Every file and folder below the run's folder with its size, but the
// temporary folder.
std::map<std::string, std::uintmax_t> Listing(const fs::path& folder) {
    std::map<std::string, std::uintmax_t> listing;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = fs::relative(it->path(), folder).string();
        std::error_code sizeError;
        listing[path] = it->is_regular_file(sizeError) ? it->file_size(sizeError) : 0;
    }
    return listing;
}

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
    for (std::size_t at; (at = text.find('\r')) != std::string::npos;) {
        const std::size_t end = text.find("\033[K", at);
        text.erase(at, end == std::string::npos ? 1 : end + 3 - at);
    }
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

const std::string kTryHelpLine = "Try 'kestrin-convert --help' for more information.";

std::string Check(const CommandLinePlan& plan, int status, const Capture& error,
                  const std::map<std::string, std::uintmax_t>& before,
                  const std::map<std::string, std::uintmax_t>& after) {
    if (status != 0 && status != 1 && status != 2 && status != 64) {
        return "exit status " + std::to_string(status);
    }
    const std::vector<std::string> lines = ErrorLines(error.text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool tryHelp = lines[i] == kTryHelpLine;
        if (tryHelp != (status == 64 && i + 1 == lines.size())) {
            return "stderr line " + std::to_string(i + 1) + " of " + std::to_string(lines.size()) +
                   " at exit " + std::to_string(status) + ": " + lines[i];
        }
        if (!tryHelp && !lines[i].starts_with("kestrin-convert: ")) {
            return "stderr line not naming the program: " + lines[i];
        }
    }
    if (status == 64 && lines.size() != 2) {
        return "a usage error of " + std::to_string(lines.size()) + " lines on stderr";
    }
    for (const auto& [path, size] : after) {
        if (path.find(".tmp-") != std::string::npos || path.starts_with("tmp/")) {
            return "a temporary file left behind: " + path;
        }
    }
    std::vector<std::string> made;
    for (const auto& [path, size] : after) {
        if (!before.contains(path)) {
            made.push_back(path);
        }
    }
    if ((status == 64 || plan.dryRun || plan.helpOrVersion) && !made.empty()) {
        return "a file made by a run that writes none: " + made.front();
    }
    if (status == 0 && !plan.dryRun && !plan.helpOrVersion && !plan.outputToStandardOutput &&
        made.empty()) {
        return "a run that succeeded without an output file";
    }
    for (const std::string& path : made) {
        if (path.ends_with(".png") && after.at(path) < 8) {
            return "a preview too short to be a PNG: " + path;
        }
    }
    return {};
}

}  // namespace

std::string RunCommandLine(const std::uint8_t* data, std::size_t size) {
    Process& process = TheProcess();
    const CommandLinePlan plan = PlanOf(data, size);

    Empty(process.folder);
    for (const auto& [path, bytes] : plan.files) {
        std::error_code error;
        if (path.ends_with('/')) {
            fs::create_directories(process.folder / path, error);
            continue;
        }
        fs::create_directories((process.folder / path).parent_path(), error);
        std::ofstream(process.folder / path, std::ios::binary) << bytes;
    }
    const fs::path inputPath = process.scratch.Path() / "standard-input";
    std::ofstream(inputPath, std::ios::binary) << plan.standardInput;
    const int input = ::open(inputPath.c_str(), O_RDONLY);
    ::dup2(input, STDIN_FILENO);
    ::close(input);
    if (plan.standardInputClosed) {
        ::close(STDIN_FILENO);
    }
    std::rewind(stdin);
    std::clearerr(stdin);
    if (plan.sourceDateEpoch) {
        ::setenv("SOURCE_DATE_EPOCH", plan.sourceDateEpoch->c_str(), 1);
    } else {
        ::unsetenv("SOURCE_DATE_EPOCH");
    }

    std::vector<std::string> arguments = {"kestrin-convert"};
    arguments.insert(arguments.end(), plan.arguments.begin(), plan.arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const auto before = Listing(process.folder);
    Capture output;
    output.fails = plan.standardOutputFails;
    Capture error;
    std::FILE* const savedOutput = stdout;
    std::FILE* const savedError = stderr;
    stdout = Open(output);
    stderr = Open(error);
    if (::chdir(process.folder.c_str()) != 0) {
        std::abort();
    }
    const int status = RunKestrinConvert(static_cast<int>(arguments.size()), argv.data());
    if (!output.closed) {
        std::fclose(stdout);
    }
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
    const auto after = Listing(process.folder);

    std::string problem = Check(plan, status, error, before, after);
    std::string command;
    for (const std::string& argument : arguments) {
        command += " '" + argument + "'";
    }
    // To see what an input runs: KESTRIN_FUZZ_SHOW=1 kestrin_fuzz_command_line FILE
    if (std::getenv("KESTRIN_FUZZ_SHOW") != nullptr) {
        std::fprintf(stderr, "command:%s\nexit %d\nstderr:\n%s", command.c_str(), status,
                     error.text.c_str());
    }
    if (!problem.empty()) {
        problem += "\n  command:" + command + "\n  stderr:\n" + error.text;
    }
    return problem;
}

}  // namespace kestrin::fuzzing
