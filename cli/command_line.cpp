#include "command_line.h"

#include <getopt.h>

#include "array_name.h"

namespace kestrin::cli {

const char* const kUsage =
    "Usage: kestrin-convert [OPTION]... FILE...\n"
    "  or:  kestrin-convert [OPTION]... --files-from LIST [FILE]...\n"
    "Converts 24-bit bitmaps into one C header or raw binary file, named after the first FILE.\n"
    "\n"
    "  -b, --binary           raw binary output (.dat)\n"
    "  -H, --header           C header output (.h) [default]\n"
    "  -m, --mono             one grey byte per pixel (--format grey8)\n"
    "  -c, --color            R, G, B bytes per pixel (--format rgb888) [default]\n"
    "  -f, --format FORMAT    the bytes of a pixel, FORMAT one of:\n"
    "                           rgb888    3 bytes: red, green, blue [default]\n"
    "                           grey8     1 byte: the grey value\n"
    "                           rgb565    2 bytes: 5-6-5 bits of red, green, blue, high byte "
    "first\n"
    "                           rgb565le  2 bytes: the same, low byte first\n"
    "                           rgb332    1 byte: 3-3-2 bits of red, green, blue\n"
    "                           mono1     1 bit: set where the grey value is 128 or more;\n"
    "                                     8 pixels a byte, leftmost highest, rows start a byte\n"
    "      --invert           mono1: every pixel's bit flipped\n"
    "  -o, --output FILE      write the output to FILE\n"
    "  -n, --array-name NAME  the header's array name (a C identifier) [bitmaps]\n"
    "      --files-from LIST  more input paths from LIST, one per line, after the\n"
    "                         FILEs; '-' reads standard input\n"
    "  -k, --keep-going       keep the output when some inputs were rejected\n"
    "  -q, --quiet            no log lines on stdout\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "The output replaces its file only when the run succeeds (or, with -k, when\n"
    "it ends with exit status 1); otherwise the file is left as it was.\n"
    "Rejected inputs are named on stderr, also with -q.\n"
    "SOURCE_DATE_EPOCH (seconds since 1970-01-01 UTC) fixes the header's CREATED\n"
    "line to that moment, in UTC, for reproducible builds.\n"
    "\n"
    "Exit status: 0 every input converted, 1 some input passed over or rejected,\n"
    "2 a file operation failed, 64 usage error.\n";

namespace {

constexpr int kFilesFromOption = 0x100;
constexpr int kInvertOption = 0x101;

CommandLine UsageError(std::string reason) {
    CommandLine line;
    line.action = CommandLine::Action::kUsageError;
    line.usageError = std::move(reason);
    return line;
}

// Built piece by piece: GCC 12 takes "'" + std::string(...) for an
// overlapping copy and warns.
std::string Quoted(const char* text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// How the user wrote the option that getopt refused. An unknown long
// option leaves optopt 0; one that lacks its argument was the last element.
// Either has been consumed whole by then; a short one may sit in a cluster.
std::string RefusedOption(char* argv[], bool argumentMissing) {
    const std::string element = argv[optind - 1];
    if (optopt == 0 || (argumentMissing && element.starts_with("--"))) {
        return element.substr(0, element.find('='));
    }
    return std::string("-") + static_cast<char>(optopt);
}

}  // namespace

CommandLine ParseCommandLine(int argc, char* argv[]) {
    CommandLine line;
    const option longOptions[] = {
        {"binary", no_argument, nullptr, 'b'},
        {"header", no_argument, nullptr, 'H'},
        {"mono", no_argument, nullptr, 'm'},
        {"color", no_argument, nullptr, 'c'},
        {"format", required_argument, nullptr, 'f'},
        {"invert", no_argument, nullptr, kInvertOption},
        {"output", required_argument, nullptr, 'o'},
        {"array-name", required_argument, nullptr, 'n'},
        {"files-from", required_argument, nullptr, kFilesFromOption},
        {"keep-going", no_argument, nullptr, 'k'},
        {"quiet", no_argument, nullptr, 'q'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {nullptr, 0, nullptr, 0},
    };
    opterr = 0;
    optind = 1;
    for (;;) {
        const int option = getopt_long(argc, argv, ":bHmcf:o:n:kqhV", longOptions, nullptr);
        if (option == -1) {
            break;
        }
        switch (option) {
            case 'b':
                line.headerMode = false;
                break;
            case 'H':
                line.headerMode = true;
                break;
            case 'm':
                line.format = PixelFormat::Grey8;
                break;
            case 'c':
                line.format = PixelFormat::Rgb888;
                break;
            case 'f':
                if (auto format = PixelFormatNamed(optarg)) {
                    line.format = *format;
                    break;
                }
                return UsageError("unknown FORMAT " + Quoted(optarg) +
                                  ": rgb888, grey8, rgb565, rgb565le, rgb332 or mono1");
            case kInvertOption:
                line.invert = true;
                break;
            case 'o':
                if (*optarg == '\0') {
                    return UsageError("the output FILE is empty");
                }
                line.outputPath = optarg;
                break;
            case 'n':
                if (!IsValidArrayName(optarg)) {
                    return UsageError(Quoted(optarg) +
                                      " is no array name: a C identifier is needed that is no "
                                      "keyword of C or C++");
                }
                line.arrayName = optarg;
                break;
            case kFilesFromOption:
                line.fileLists.emplace_back(optarg);
                break;
            case 'k':
                line.keepGoing = true;
                break;
            case 'q':
                line.quiet = true;
                break;
            case 'h':
                line.action = CommandLine::Action::kHelp;
                return line;
            case 'V':
                line.action = CommandLine::Action::kVersion;
                return line;
            case ':':
                return UsageError("option '" + RefusedOption(argv, true) + "' needs an argument");
            default:
                return UsageError("unknown option '" + RefusedOption(argv, false) + "'");
        }
    }
    if (line.invert && line.format != PixelFormat::Mono1) {
        return UsageError("--invert needs --format mono1");
    }
    line.files.assign(argv + optind, argv + argc);
    if (line.files.empty() && line.fileLists.empty()) {
        return UsageError("no FILE given");
    }
    return line;
}

}  // namespace kestrin::cli
