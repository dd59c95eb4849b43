// kestrin-convert: one conversion run from the command line, for scripts and
// build systems.

#include <getopt.h>

#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_feedback.h"
#include "conversion_run.h"
#include "io_error.h"
#include "utf8_command_line.h"

namespace {

constexpr int kExitAllConverted = 0;
constexpr int kExitSomeRejected = 1;
constexpr int kExitIoError = 2;
constexpr int kExitUsage = 64;

constexpr const char* kUsage =
    "Usage: kestrin-convert [OPTION]... FILE...\n"
    "Converts 24-bit bitmaps into one C header or raw binary file, named after the first FILE.\n"
    "\n"
    "  -b, --binary   raw binary output (.dat)\n"
    "  -H, --header   C header output (.h) [default]\n"
    "  -m, --mono     one grey byte per pixel\n"
    "  -c, --color    R, G, B bytes per pixel [default]\n"
    "  -q, --quiet    no log lines on stdout\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and exit\n"
    "\n"
    "Exit status: 0 every input converted, 1 some input passed over or rejected,\n"
    "2 a file operation failed, 64 usage error.\n";

int UsageError(const std::string& reason) {
    std::fprintf(stderr, "kestrin-convert: %s\n%s", reason.c_str(), kUsage);
    return kExitUsage;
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

    bool headerMode = true;
    bool colorMode = true;
    bool quiet = false;
    const option longOptions[] = {
        {"binary", no_argument, nullptr, 'b'},  {"header", no_argument, nullptr, 'H'},
        {"mono", no_argument, nullptr, 'm'},    {"color", no_argument, nullptr, 'c'},
        {"quiet", no_argument, nullptr, 'q'},   {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'}, {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    for (;;) {
        int previous = optind;
        int option = getopt_long(argc, argv, "bHmcqhV", longOptions, nullptr);
        if (option == -1) {
            break;
        }
        switch (option) {
            case 'b':
                headerMode = false;
                break;
            case 'H':
                headerMode = true;
                break;
            case 'm':
                colorMode = false;
                break;
            case 'c':
                colorMode = true;
                break;
            case 'q':
                quiet = true;
                break;
            case 'h':
                std::fputs(kUsage, stdout);
                return kExitAllConverted;
            case 'V':
                std::puts("Kestrin Media Converter V3.2");
                return kExitAllConverted;
            default: {
                std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                                : std::string(argv[previous]);
                return UsageError("unknown option '" + given + "'");
            }
        }
    }
    if (optind >= argc) {
        return UsageError("no FILE given");
    }

    std::vector<std::string> files(argv + optind, argv + argc);
    const auto count = static_cast<std::int32_t>(files.size());
    kestrin::CliFeedback feedback(quiet);
    std::string outputPath;
    try {
        kestrin::RunConversion(count, files, files.front(), headerMode ? "Header" : "Binary",
                               colorMode ? "Color" : "Mono", feedback, outputPath);
    } catch (const kestrin::IoError& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "kestrin-convert: %s\n",
                     kestrin::WithFullStop(error.Message()).c_str());
        return kExitIoError;
    }
    std::fflush(stdout);
    return feedback.FinishedInputs() == count ? kExitAllConverted : kExitSomeRejected;
}
