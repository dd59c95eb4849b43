#include "command_line.h"

#include <getopt.h>

#include <cstring>
#include <initializer_list>
#include <optional>
#include <utility>

#include "array_name.h"
#include "state/picture.h"

namespace kestrin::cli {

const char* const kUsage =
    "Usage: kestrin-convert [OPTION]... FILE...\n"
    "  or:  kestrin-convert [OPTION]... --files-from LIST [FILE]...\n"
    "Converts pictures (BMP, PNG, JPEG, GIF) into one C header or raw binary file, named\n"
    "after the first FILE.\n"
    "\n"
    "Output:\n"
    "  -b, --binary           raw binary output (.dat)\n"
    "  -H, --header           C header output (.h) [default]\n"
    "  -o, --output FILE      write the output to FILE\n"
    "  -n, --array-name NAME  the header's array name (a C identifier) [bitmaps]\n"
    "      --style STYLE      the header's code: arduino [default], c, each or xbm\n"
    "      --words            --style c or each with rgb565: uint16_t elements\n"
    "Pixels:\n"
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
    "                           grey4     4 bits: the grey value's top 4 bits, packed as mono1\n"
    "                           grey2     2 bits: the grey value's top 2 bits, packed as mono1\n"
    "                           alpha8    1 byte: the alpha value (255 without alpha)\n"
    "                           alpha1    1 bit: set where alpha is 128 or more, packed as mono1\n"
    "                           file      the input file's own bytes, undecoded\n"
    "      --invert           mono1, grey2, grey4: every stored level flipped\n"
    "      --bit-order ORDER  mono1, grey2, grey4, alpha1: msb (leftmost pixel highest)\n"
    "                         [default] or lsb (leftmost lowest)\n"
    "      --pages            mono1, alpha1: vertical pages of 8 rows (SSD1306 buffers)\n"
    "Pictures:\n"
    "      --background RRGGBB  the colour under transparent pixels [000000]\n"
    "      --frames WHICH     first [default] or all frames of an animated GIF\n"
    "      --rotate DEGREES   90, 180 or 270, clockwise\n"
    "      --flip AXIS        h (left to right) or v (top to bottom); both may be given\n"
    "      --resize SIZE      WxH, Wx or xH (1 to 16384); a missing side keeps the aspect\n"
    "      --fit FIT          with WxH: contain [default], cover or stretch\n"
    "      --filter FILTER    box [default] or nearest\n"
    "      --threshold T      mono1: the bit is set where grey >= T (0 to 255) [128]\n"
    "      --dither METHOD    none [default], floyd-steinberg, atkinson, bayer4 or bayer8\n"
    "                         (mono1, grey2, grey4, rgb565, rgb565le, rgb332)\n"
    "      --preview FILE.png also write a PNG of what the display will show\n"
    "      --preview-scale K  each pixel of the preview as a KxK block (1 to 16) [1]\n"
    "Inputs and run:\n"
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

enum LongOnlyOption : int {
    kFilesFromOption = 0x100,
    kInvertOption,
    kBackgroundOption,
    kFramesOption,
    kRotateOption,
    kFlipOption,
    kResizeOption,
    kFitOption,
    kFilterOption,
    kThresholdOption,
    kDitherOption,
    kPreviewOption,
    kPreviewScaleOption,
    kBitOrderOption,
    kPagesOption,
    kStyleOption,
    kWordsOption,
};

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

// A whole decimal number from `low` to `high`, nothing else.
std::optional<int> NumberIn(const char* text, int low, int high) {
    if (*text == '\0' || std::strlen(text) > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// WxH, Wx or xH.
bool ParseResize(const char* text, PictureOptions& picture) {
    const std::string value = text;
    const std::size_t x = value.find('x');
    if (x == std::string::npos || value.find('x', x + 1) != std::string::npos) {
        return false;
    }
    const std::string width = value.substr(0, x);
    const std::string height = value.substr(x + 1);
    if (width.empty() && height.empty()) {
        return false;
    }
    picture.ResizeWidth = 0;
    picture.ResizeHeight = 0;
    if (!width.empty()) {
        auto number = NumberIn(width.c_str(), 1, kMaxPictureSide);
        if (!number) {
            return false;
        }
        picture.ResizeWidth = *number;
    }
    if (!height.empty()) {
        auto number = NumberIn(height.c_str(), 1, kMaxPictureSide);
        if (!number) {
            return false;
        }
        picture.ResizeHeight = *number;
    }
    return true;
}

// RRGGBB in hexadecimal, with or without a leading '#'.
std::optional<std::uint32_t> ParseColour(const char* text) {
    if (*text == '#') {
        ++text;
    }
    if (std::strlen(text) != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        int digit = 0;
        if (*c >= '0' && *c <= '9') {
            digit = *c - '0';
        } else if (*c >= 'a' && *c <= 'f') {
            digit = *c - 'a' + 10;
        } else if (*c >= 'A' && *c <= 'F') {
            digit = *c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

// The value of `text` among `names`, or nullopt.
template <typename T, std::size_t N>
std::optional<T> Named(const char* text, const std::pair<const char*, T> (&names)[N]) {
    for (const auto& [name, value] : names) {
        if (std::strcmp(text, name) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

template <typename T>
bool IsOneOf(T value, std::initializer_list<T> values) {
    for (T v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// What was given explicitly, for the checks of combinations.
struct Given {
    bool threshold = false;
    bool fit = false;
    bool filter = false;
    bool previewScale = false;
    bool background = false;
    bool frames = false;
    bool style = false;
};

// A combination that makes no sense, named; empty when the options fit together.
std::string CombinationError(const CommandLine& line, const Given& given) {
    const PixelFormat format = line.format;
    const PictureOptions& picture = line.picture;
    const LayoutOptions& layout = line.layout;
    using F = PixelFormat;
    if (line.invert && !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4})) {
        return "--invert needs --format mono1, grey2 or grey4";
    }
    if (given.threshold && format != F::Mono1) {
        return "--threshold needs --format mono1";
    }
    if (given.fit && (picture.ResizeWidth == 0 || picture.ResizeHeight == 0)) {
        return "--fit needs both sides of --resize (WxH)";
    }
    if (given.filter && picture.ResizeWidth == 0 && picture.ResizeHeight == 0) {
        return "--filter needs --resize";
    }
    if (picture.DitherMethod != Dither::None &&
        !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4, F::Rgb565, F::Rgb565Le, F::Rgb332})) {
        return "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le or rgb332";
    }
    if (layout.OrderGiven && !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4, F::Alpha1})) {
        return "--bit-order needs --format mono1, grey2, grey4 or alpha1";
    }
    if (layout.Pages && !IsOneOf(format, {F::Mono1, F::Alpha1})) {
        return "--pages needs --format mono1 or alpha1";
    }
    if (given.previewScale && line.previewPath.empty()) {
        return "--preview-scale needs --preview";
    }
    if (format == F::File) {
        if (picture.ChangesPixels() || given.threshold || given.background || given.frames) {
            return "--format file takes the files' bytes as they are: no --background, --frames, "
                   "--rotate, --flip, --resize, --threshold or --dither";
        }
        if (!line.previewPath.empty()) {
            return "--preview does not go with --format file";
        }
    }
    if (given.style && layout.Style != CodeStyle::Arduino && !line.headerMode) {
        return "--style needs header output, not --binary";
    }
    if (layout.Words &&
        !(IsOneOf(layout.Style, {CodeStyle::C, CodeStyle::Each}) && format == F::Rgb565)) {
        return "--words needs --style c or each and --format rgb565";
    }
    if (layout.Style == CodeStyle::Xbm) {
        if (format != F::Mono1) {
            return "--style xbm needs --format mono1";
        }
        if (layout.Pages || (layout.OrderGiven && layout.Order != BitOrder::Lsb)) {
            return "--style xbm takes rows with the lowest bit leftmost: no --pages or "
                   "--bit-order msb";
        }
        if (picture.AllFrames) {
            return "--style xbm holds one picture: no --frames all";
        }
    }
    return {};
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
        {"background", required_argument, nullptr, kBackgroundOption},
        {"frames", required_argument, nullptr, kFramesOption},
        {"rotate", required_argument, nullptr, kRotateOption},
        {"flip", required_argument, nullptr, kFlipOption},
        {"resize", required_argument, nullptr, kResizeOption},
        {"fit", required_argument, nullptr, kFitOption},
        {"filter", required_argument, nullptr, kFilterOption},
        {"threshold", required_argument, nullptr, kThresholdOption},
        {"dither", required_argument, nullptr, kDitherOption},
        {"preview", required_argument, nullptr, kPreviewOption},
        {"preview-scale", required_argument, nullptr, kPreviewScaleOption},
        {"bit-order", required_argument, nullptr, kBitOrderOption},
        {"pages", no_argument, nullptr, kPagesOption},
        {"style", required_argument, nullptr, kStyleOption},
        {"words", no_argument, nullptr, kWordsOption},
        {nullptr, 0, nullptr, 0},
    };
    Given given;
    static constexpr std::pair<const char*, bool> kFrames[] = {{"first", false}, {"all", true}};
    static constexpr std::pair<const char*, int> kRotations[] = {
        {"90", 90}, {"180", 180}, {"270", 270}};
    static constexpr std::pair<const char*, Fit> kFits[] = {
        {"contain", Fit::Contain}, {"cover", Fit::Cover}, {"stretch", Fit::Stretch}};
    static constexpr std::pair<const char*, ResizeFilter> kFilters[] = {
        {"box", ResizeFilter::Box}, {"nearest", ResizeFilter::Nearest}};
    static constexpr std::pair<const char*, Dither> kDithers[] = {
        {"none", Dither::None},
        {"floyd-steinberg", Dither::FloydSteinberg},
        {"atkinson", Dither::Atkinson},
        {"bayer4", Dither::Bayer4},
        {"bayer8", Dither::Bayer8}};
    static constexpr std::pair<const char*, BitOrder> kOrders[] = {{"msb", BitOrder::Msb},
                                                                   {"lsb", BitOrder::Lsb}};
    static constexpr std::pair<const char*, CodeStyle> kStyles[] = {{"arduino", CodeStyle::Arduino},
                                                                    {"c", CodeStyle::C},
                                                                    {"each", CodeStyle::Each},
                                                                    {"xbm", CodeStyle::Xbm}};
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
                                  ": rgb888, grey8, rgb565, rgb565le, rgb332, mono1, grey4, "
                                  "grey2, alpha8, alpha1 or file");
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
            case kBackgroundOption:
                if (auto colour = ParseColour(optarg)) {
                    line.picture.Background = *colour;
                    given.background = true;
                    break;
                }
                return UsageError("--background " + Quoted(optarg) +
                                  ": a colour RRGGBB in hexadecimal is needed");
            case kFramesOption:
                if (auto all = Named(optarg, kFrames)) {
                    line.picture.AllFrames = *all;
                    given.frames = true;
                    break;
                }
                return UsageError("--frames " + Quoted(optarg) + ": first or all");
            case kRotateOption:
                if (auto degrees = Named(optarg, kRotations)) {
                    line.picture.RotateDegrees = *degrees;
                    break;
                }
                return UsageError("--rotate " + Quoted(optarg) + ": 90, 180 or 270");
            case kFlipOption:
                if (std::strcmp(optarg, "h") == 0) {
                    line.picture.FlipHorizontal = true;
                    break;
                }
                if (std::strcmp(optarg, "v") == 0) {
                    line.picture.FlipVertical = true;
                    break;
                }
                return UsageError("--flip " + Quoted(optarg) + ": h or v");
            case kResizeOption:
                if (ParseResize(optarg, line.picture)) {
                    break;
                }
                return UsageError("--resize " + Quoted(optarg) +
                                  ": WxH, Wx or xH, each side 1 to 16384");
            case kFitOption:
                if (auto fit = Named(optarg, kFits)) {
                    line.picture.ResizeFit = *fit;
                    given.fit = true;
                    break;
                }
                return UsageError("--fit " + Quoted(optarg) + ": contain, cover or stretch");
            case kFilterOption:
                if (auto filter = Named(optarg, kFilters)) {
                    line.picture.Filter = *filter;
                    given.filter = true;
                    break;
                }
                return UsageError("--filter " + Quoted(optarg) + ": box or nearest");
            case kThresholdOption:
                if (auto threshold = NumberIn(optarg, 0, 255)) {
                    line.picture.Threshold = *threshold;
                    given.threshold = true;
                    break;
                }
                return UsageError("--threshold " + Quoted(optarg) + ": a number from 0 to 255");
            case kDitherOption:
                if (auto dither = Named(optarg, kDithers)) {
                    line.picture.DitherMethod = *dither;
                    break;
                }
                return UsageError("--dither " + Quoted(optarg) +
                                  ": none, floyd-steinberg, atkinson, bayer4 or bayer8");
            case kPreviewOption:
                if (*optarg == '\0') {
                    return UsageError("the --preview FILE is empty");
                }
                line.previewPath = optarg;
                break;
            case kPreviewScaleOption:
                if (auto scale = NumberIn(optarg, 1, 16)) {
                    line.previewScale = *scale;
                    given.previewScale = true;
                    break;
                }
                return UsageError("--preview-scale " + Quoted(optarg) + ": a number from 1 to 16");
            case kBitOrderOption:
                if (auto order = Named(optarg, kOrders)) {
                    line.layout.Order = *order;
                    line.layout.OrderGiven = true;
                    break;
                }
                return UsageError("--bit-order " + Quoted(optarg) + ": msb or lsb");
            case kPagesOption:
                line.layout.Pages = true;
                break;
            case kStyleOption:
                if (auto style = Named(optarg, kStyles)) {
                    line.layout.Style = *style;
                    given.style = true;
                    break;
                }
                return UsageError("--style " + Quoted(optarg) + ": arduino, c, each or xbm");
            case kWordsOption:
                line.layout.Words = true;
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
    if (std::string error = CombinationError(line, given); !error.empty()) {
        return UsageError(error);
    }
    // Pages run their rows bottom bit first unless an order is asked for.
    if (line.layout.Pages && !line.layout.OrderGiven) {
        line.layout.Order = BitOrder::Lsb;
    }
    line.files.assign(argv + optind, argv + argc);
    if (line.files.empty() && line.fileLists.empty()) {
        return UsageError("no FILE given");
    }
    return line;
}

}  // namespace kestrin::cli
