#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "array_name.h"
#include "option_values.h"
#include "state/picture.h"

namespace kestrin::cli {

const char* const kUsage =
    "Usage: kestrin-convert [OPTION]... FILE...\n"
    "  or:  kestrin-convert [OPTION]... --files-from LIST [FILE]...\n"
    "Converts pictures (BMP, PNG, JPEG, GIF) into one C header or raw binary file, named\n"
    "after the first FILE. FILE '-' is standard input (once; named stdin, and with\n"
    "no -o the output goes to standard output).\n"
    "\n"
    "Output:\n"
    "  -b, --binary           raw binary output (.dat)\n"
    "  -H, --header           C header output (.h) [default]\n"
    "  -o, --output FILE      write the output to FILE ('-': standard output, no log);\n"
    "                         never one of the inputs\n"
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
    "                           indexN    N = 1, 2, 4 or 8 bits: an entry in a palette of 2^N\n"
    "                                     colours, packed as mono1, after the palette\n"
    "      --invert           mono1, grey2, grey4: every stored level flipped\n"
    "      --bit-order ORDER  mono1, grey2, grey4, alpha1, index1/2/4: msb (leftmost pixel "
    "highest)\n"
    "                         [default] or lsb (leftmost lowest)\n"
    "      --pages            mono1, alpha1: vertical pages of 8 rows (SSD1306 buffers),\n"
    "                         lsb first unless --bit-order says msb\n"
    "      --palette FORMAT   indexN: rgb565 [default] or rgb888 entries\n"
    "LVGL images:\n"
    "      --lvgl VERSION     9 or 8: a C file of LVGL image descriptors (.c), or with -b\n"
    "                         one LVGL .bin file of one picture\n"
    "      --cf NAME          LVGL's colour format, as LVGL names it: RGB565, RGB565_SWAPPED,\n"
    "                         RGB565A8, RGB888, ARGB8888, XRGB8888, ARGB8888_PREMULTIPLIED,\n"
    "                         AL88, L8, A1-A8, I1-I8, RAW, RAW_ALPHA (9); TRUE_COLOR,\n"
    "                         TRUE_COLOR_ALPHA, TRUE_COLOR_CHROMA_KEYED, INDEXED_1BIT-8BIT,\n"
    "                         ALPHA_1BIT-8BIT, RAW, RAW_ALPHA (8) [RGB565 or TRUE_COLOR\n"
    "                         where every pixel is opaque, else ARGB8888 or TRUE_COLOR_ALPHA]\n"
    "      --stride-align N   LVGL 9: each row's bytes a multiple of N (1 to 64) [1]\n"
    "      --compress METHOD  LVGL 9: none [default], rle or lz4\n"
    "      --color-depth D    LVGL 8 .bin: LV_COLOR_DEPTH 8, 16 [default], 16swap or 32\n"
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
    "                         (mono1, grey2, grey4, rgb565, rgb565le, rgb332, indexN;\n"
    "                         LVGL's RGB565, RGB332 and palette formats)\n"
    "      --preview FILE.png also write a PNG of what the display will show (not an input\n"
    "                         or the output)\n"
    "      --preview-scale K  each pixel of the preview as a KxK block (1 to 16) [1]\n"
    "Inputs and run:\n"
    "      --files-from LIST  more input paths from LIST, one per line (blank lines\n"
    "                         skipped), after the FILEs; '-' reads standard input\n"
    "  -k, --keep-going       keep the output when some inputs were rejected (not\n"
    "                         when none was converted)\n"
    "      --dry-run          decode and fit every picture, tell what would be written,\n"
    "                         write nothing\n"
    "  -q, --quiet            no log lines on stdout\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "The output replaces its file only when the run succeeds (or, with -k, when\n"
    "it ends with exit status 1 and some input was converted); otherwise the file\n"
    "is left as it was. Each bitmap may be 16384 pixels a side, 64000000 in all.\n"
    "A packed format's FORMAT comment names a layout other than rows, msb first.\n"
    "Names of formats, styles, fits, filters and dithers take any letter case.\n"
    "Rejected inputs are named on stderr, also with -q.\n"
    "SOURCE_DATE_EPOCH (seconds since 1970-01-01 UTC) fixes the header's CREATED\n"
    "line to that moment, in UTC, for reproducible builds.\n"
    "\n"
    "Exit status: 0 every input converted, 1 some input passed over or rejected,\n"
    "2 a file operation failed (an output not created or written, a file not read),\n"
    "64 usage error.\n";

const char* const kTryHelp = "Try 'kestrin-convert --help' for more information.\n";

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
    kDryRunOption,
    kPaletteOption,
};

const option kLongOptions[] = {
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
    {"dry-run", no_argument, nullptr, kDryRunOption},
    {"lvgl", required_argument, nullptr, kLvglOption},
    {"cf", required_argument, nullptr, kCfOption},
    {"stride-align", required_argument, nullptr, kStrideAlignOption},
    {"compress", required_argument, nullptr, kCompressOption},
    {"color-depth", required_argument, nullptr, kColorDepthOption},
    {"palette", required_argument, nullptr, kPaletteOption},
    {nullptr, 0, nullptr, 0},
};

// The fewest single-character insertions, deletions, substitutions and
// swaps of two neighbours that turn `a` into `b`.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// "; did you mean --NAME?" for the one long option nearest to an unknown
// one, within two edits; empty when none is that near.
std::string Suggestion(const std::string& unknown) {
    if (!unknown.starts_with("--")) {
        return {};
    }
    const std::string given = unknown.substr(2);
    // getopt refuses an abbreviation of several options as it refuses an
    // unknown one: the user is told which ones it could be.
    std::string abbreviated;
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        if (!given.empty() && std::string_view(o->name).starts_with(given)) {
            abbreviated += abbreviated.empty() ? "; it may be --" : ", --";
            abbreviated += o->name;
        }
    }
    if (!abbreviated.empty()) {
        return abbreviated;
    }
    const char* best = nullptr;
    std::size_t bestDistance = 3;
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        const std::size_t distance = EditDistance(given, o->name);
        if (distance < bestDistance) {
            best = o->name;
            bestDistance = distance;
        }
    }
    return best == nullptr ? std::string() : std::string("; did you mean --") + best + "?";
}

std::string Lowercase(const char* text) {
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

CommandLine UsageError(std::string reason) {
    CommandLine line;
    line.action = CommandLine::Action::kUsageError;
    line.usageError = std::move(reason);
    return line;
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

// The value of `text` among `names`, in any letter case, or nullopt.
template <typename T, std::size_t N>
std::optional<T> Named(const char* text, const std::pair<const char*, T> (&names)[N]) {
    const std::string lower = Lowercase(text);
    for (const auto& [name, value] : names) {
        if (lower == name) {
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
    bool format = false;  // -f, -m or -c
    bool palette = false;
};

// A combination that makes no sense, named; empty when the options fit together.
std::string CombinationError(CommandLine& line, const Given& given) {
    const PixelFormat format = line.format;
    const PictureOptions& picture = line.picture;
    const LayoutOptions& layout = line.layout;
    using F = PixelFormat;
    if (given.fit && (picture.ResizeWidth == 0 || picture.ResizeHeight == 0)) {
        return "--fit needs both sides of --resize (WxH)";
    }
    if (given.filter && picture.ResizeWidth == 0 && picture.ResizeHeight == 0) {
        return "--filter needs --resize";
    }
    if (given.previewScale && line.previewPath.empty()) {
        return "--preview-scale needs --preview";
    }
    LvglSurroundings around;
    around.HeaderMode = line.headerMode;
    around.PixelOptions = given.format || given.style || given.threshold || given.palette ||
                          line.invert || layout.OrderGiven || layout.Pages || layout.Words;
    around.ChangesPicture = picture.ChangesPixels() || given.background || given.frames;
    around.Preview = !line.previewPath.empty();
    around.Dither = picture.DitherMethod != Dither::None;
    if (std::string error = ResolveLvgl(line.lvglArguments, around, line.lvgl); !error.empty()) {
        return error;
    }
    if (line.lvgl.Version != 0) {
        return {};
    }
    if (line.invert && !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4})) {
        return "--invert needs --format mono1, grey2 or grey4";
    }
    if (given.threshold && format != F::Mono1) {
        return "--threshold needs --format mono1";
    }
    const bool indexed = IndexBits(format) > 0;
    if (picture.DitherMethod != Dither::None &&
        !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4, F::Rgb565, F::Rgb565Le, F::Rgb332}) &&
        !indexed) {
        return "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le, rgb332 or an index "
               "format";
    }
    if (layout.OrderGiven && !IsOneOf(format, {F::Mono1, F::Grey2, F::Grey4, F::Alpha1}) &&
        !(indexed && format != F::Index8)) {
        return "--bit-order needs --format mono1, grey2, grey4, alpha1, index1, index2 or index4";
    }
    if (given.palette && !indexed) {
        return "--palette needs --format index1, index2, index4 or index8";
    }
    if (layout.Pages && !IsOneOf(format, {F::Mono1, F::Alpha1})) {
        return "--pages needs --format mono1 or alpha1";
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

std::vector<LongOptionName> LongOptionNames() {
    std::vector<LongOptionName> names;
    for (const option* o = kLongOptions; o->name != nullptr; ++o) {
        const bool letter = o->val < 0x100 && std::isalpha(o->val) != 0;
        names.push_back(
            {o->name, o->has_arg != no_argument, letter ? static_cast<char>(o->val) : '\0'});
    }
    return names;
}

CommandLine ParseCommandLine(int argc, char* argv[]) {
    CommandLine line;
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
    static constexpr std::pair<const char*, PixelFormat> kPaletteFormats[] = {
        {"rgb565", PixelFormat::Rgb565}, {"rgb888", PixelFormat::Rgb888}};
    opterr = 0;
    // 0, not 1: getopt then also forgets where it stood inside a cluster of
    // short options that an earlier parse left ("-hb" stops at h), which
    // would otherwise be read on from that parse's freed arguments.
    optind = 0;
    for (;;) {
        const int option = getopt_long(argc, argv, ":bHmcf:o:n:kqhV", kLongOptions, nullptr);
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
                given.format = true;
                break;
            case 'c':
                line.format = PixelFormat::Rgb888;
                given.format = true;
                break;
            case 'f':
                if (auto format = PixelFormatNamed(Lowercase(optarg))) {
                    line.format = *format;
                    given.format = true;
                    break;
                }
                return UsageError("unknown FORMAT " + Quoted(optarg) +
                                  ": rgb888, grey8, rgb565, rgb565le, rgb332, mono1, grey4, "
                                  "grey2, alpha8, alpha1, file, index1, index2, index4 or index8");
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
                line.arrayNameGiven = true;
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
            case kDryRunOption:
                line.dryRun = true;
                break;
            case kLvglOption:
            case kCfOption:
            case kStrideAlignOption:
            case kCompressOption:
            case kColorDepthOption:
                if (std::string error = TakeLvglOption(option, optarg, line.lvglArguments);
                    !error.empty()) {
                    return UsageError(error);
                }
                break;
            case kPaletteOption:
                if (auto paletteFormat = Named(optarg, kPaletteFormats)) {
                    line.layout.PaletteFormat = *paletteFormat;
                    given.palette = true;
                    break;
                }
                return UsageError("--palette " + Quoted(optarg) + ": rgb565 or rgb888");
            case 'h':
                line.action = CommandLine::Action::kHelp;
                return line;
            case 'V':
                line.action = CommandLine::Action::kVersion;
                return line;
            case ':':
                return UsageError("option '" + RefusedOption(argv, true) + "' needs an argument");
            default: {
                const std::string refused = RefusedOption(argv, false);
                return UsageError("unknown option '" + refused + "'" + Suggestion(refused));
            }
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
