#include "command_line.h"

#include <getopt.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "option_table.h"
#include "option_values.h"
#include "write/lvgl_formats.h"

namespace kestrin::cli {

const char* const kTryHelp = "Try 'kestrin-convert --help' for more information.\n";

namespace {

// The fewest single-character insertions, deletions, substitutions and
// swaps of two neighbours that turn `a` into `b`.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // d[i][j] holds the distance between the first i characters of `a` and the first j of `b`. The
    // extra row and column stand for the empty prefixes, which also makes empty strings work: the
    // result is then the length of the other string.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        // Reaching an empty string from i characters takes i deletions; the first row below is the
        // same with j insertions.
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            // The three candidates are deleting a[i - 1], inserting b[j - 1], and replacing one by
            // the other, which is free when they are equal. The cells above, to the left and
            // diagonally before are already final because both loops run upwards.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // Two neighbours typed in the wrong order count as one edit: "pgaes" against "pages"
            // gives 1 here, where two substitutions would give 2. The tests for i and j above 1
            // come first because the unsigned indices i - 2 and j - 2 would otherwise wrap around.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The long options in the order they came to the program, which "it may
// be" and "did you mean" have always followed; those added since come after
// them in the table's order.
constexpr std::string_view kFirstOptions[] = {
    "binary",    "header",       "mono",       "color",       "format",  "invert",
    "output",    "array-name",   "files-from", "keep-going",  "quiet",   "help",
    "version",   "background",   "frames",     "rotate",      "flip",    "resize",
    "fit",       "filter",       "threshold",  "dither",      "preview", "preview-scale",
    "bit-order", "pages",        "style",      "words",       "dry-run", "lvgl",
    "cf",        "stride-align", "compress",   "color-depth", "palette"};

std::vector<std::string_view> SuggestionOrder() {
    std::vector<std::string_view> names;
    for (std::string_view name : kFirstOptions) {
        if (OptionNamed(name) != nullptr) {
            names.push_back(name);
        }
    }
    for (const OptionRow& row : OptionRows()) {
        if (std::find(names.begin(), names.end(), row.Long) == names.end()) {
            names.emplace_back(row.Long);
        }
    }
    return names;
}

// "; did you mean --NAME?" for the one long option nearest to an unknown
// one, within two edits; empty when none is that near.
std::string Suggestion(const std::string& unknown) {
    if (!unknown.starts_with("--")) {
        return {};
    }
    const std::string given = unknown.substr(2);
    const std::vector<std::string_view> names = SuggestionOrder();
    // getopt refuses an abbreviation of several options as it refuses an
    // unknown one: the user is told which ones it could be.
    std::string abbreviated;
    for (std::string_view name : names) {
        if (!given.empty() && name.starts_with(given)) {
            abbreviated += abbreviated.empty() ? "; it may be --" : ", --";
            abbreviated += name;
        }
    }
    if (!abbreviated.empty()) {
        return abbreviated;
    }
    std::string_view best;
    std::size_t bestDistance = 3;
    for (std::string_view name : names) {
        const std::size_t distance = EditDistance(given, std::string(name));
        if (distance < bestDistance) {
            best = name;
            bestDistance = distance;
        }
    }
    return best.empty() ? std::string() : "; did you mean --" + std::string(best) + "?";
}

// Starts from a fresh CommandLine, so whatever was parsed before the error is dropped and the
// caller gets defaults, the action and the reason. This is why a parser such as ParseResize may
// fail after it has already changed its target.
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
    // optind has moved past a long option by now, so the element before it is the one refused. For
    // a short option inside a cluster optind may not have moved yet; that case is answered from
    // optopt below instead.
    const std::string element = argv[optind - 1];
    // The text after '=' is cut off, so "--colour=red" is reported as "--colour". When a known
    // long option lacks its argument, optopt holds its value rather than 0, hence the second test:
    // a trailing "--output" is named as typed and not as "-o". A trailing "-bo" fails that test
    // and is reported as "-o".
    if (optopt == 0 || (argumentMissing && element.starts_with("--"))) {
        return element.substr(0, element.find('='));
    }
    return std::string("-") + static_cast<char>(optopt);
}

// The value and the list must have the same type, since T is deduced from both. An empty list
// gives false.
template <typename T>
bool IsOneOf(T value, std::initializer_list<T> values) {
    for (T v : values) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

// getopt's view of the table: a row's short name is its code, a long-only
// row's code is kLongOnlyCode plus its index.
constexpr int kLongOnlyCode = 0x100;

struct GetoptTable {
    std::vector<option> Long;
    std::string Short;
};

const GetoptTable& Getopt() {
    static const GetoptTable table = [] {
        GetoptTable made;
        // A leading ':' tells a missing argument from an unknown option.
        made.Short = ":";
        const std::span<const OptionRow> rows = OptionRows();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const OptionRow& row = rows[i];
            const int argument = row.Argument != nullptr ? required_argument : no_argument;
            const int code = row.Short != 0 ? row.Short : kLongOnlyCode + static_cast<int>(i);
            made.Long.push_back({row.Long, argument, nullptr, code});
            if (row.Short != 0) {
                made.Short += row.Short;
                made.Short += row.Argument != nullptr ? ":" : "";
            }
        }
        made.Long.push_back({nullptr, 0, nullptr, 0});
        return made;
    }();
    return table;
}

// The row of a code getopt returned, or nullptr.
const OptionRow* RowOfCode(int code) {
    const std::span<const OptionRow> rows = OptionRows();
    if (code >= kLongOnlyCode && code - kLongOnlyCode < static_cast<int>(rows.size())) {
        return &rows[static_cast<std::size_t>(code - kLongOnlyCode)];
    }
    for (const OptionRow& row : rows) {
        if (row.Short != 0 && row.Short == code) {
            return &row;
        }
    }
    return nullptr;
}

// Whether `text` is `name`, in any letter case where `anyCase` says so.
bool SameName(const char* text, const std::string& name, bool anyCase) {
    if (!anyCase) {
        return name == text;
    }
    std::size_t i = 0;
    for (; text[i] != '\0' && i < name.size(); ++i) {
        const char c =
            text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
        if (c != name[i]) {
            return false;
        }
    }
    return text[i] == '\0' && i == name.size();
}

// The index of `text` among the row's choices, or -1.
int ChoiceIndex(const OptionRow& row, const char* text) {
    for (std::size_t i = 0; i < row.Choices.size(); ++i) {
        if (SameName(text, row.Choices[i], row.AnyCase)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The refusal of a value that is not of the row's kind.
std::string RefusedValue(const OptionRow& row, const char* text, const std::string& allowed) {
    const std::string introduced =
        row.RefusedAs != nullptr ? row.RefusedAs : "--" + std::string(row.Long);
    return introduced + " " + Quoted(text) + ": " + allowed;
}

// Checks an option's argument by its row's kind and applies it; the usage
// error, or empty.
std::string TakeOption(const OptionRow& row, const char* argument, ParsedArguments& parsed) {
    if (row.SameAs != nullptr) {
        return TakeOption(*OptionNamed(row.SameAs), row.SameAsValue, parsed);
    }
    OptionValue value;
    value.Text = argument != nullptr ? argument : "";
    if (row.Kind == ArgumentKind::Choice) {
        value.Choice = ChoiceIndex(row, value.Text);
        if (value.Choice < 0) {
            return RefusedValue(row, value.Text, Alternatives(row.Choices));
        }
    } else if (row.Kind == ArgumentKind::Number) {
        const std::optional<int> number = NumberIn(value.Text, row.Minimum, row.Maximum);
        if (!number) {
            return RefusedValue(row, value.Text,
                                "a number from " + std::to_string(row.Minimum) + " to " +
                                    std::to_string(row.Maximum));
        }
        value.Number = *number;
    }
    return row.Set(parsed, value);
}

// Why getopt refused an element: a flag given a value, an option without
// its argument, or one that it does not know.
std::string RefusalOf(char* argv[], int code) {
    const std::string element = argv[optind - 1];
    const std::string name = element.substr(0, element.find('='));
    // glibc and musl give a flag's value back as an unknown option with the
    // flag's code, MinGW's getopt as a missing argument.
    if (name.starts_with("--") && name.size() < element.size() && (code == ':' || optopt != 0)) {
        return "option '" + name + "' takes no argument";
    }
    if (code == ':') {
        return "option '" + RefusedOption(argv, true) + "' needs an argument";
    }
    const std::string refused = RefusedOption(argv, false);
    return "unknown option '" + refused + "'" + Suggestion(refused);
}

// Every option up to the first FILE, or up to the one that ends the run (as
// --help does); the usage error, or empty.
std::string ReadOptions(int argc, char* argv[], ParsedArguments& parsed) {
    const GetoptTable& table = Getopt();
    opterr = 0;
    // 0 starts getopt afresh, also where a parse of the same process stopped
    // halfway (after --help, say).
    optind = 0;
    for (;;) {
        const int code = getopt_long(argc, argv, table.Short.c_str(), table.Long.data(), nullptr);
        if (code == -1) {
            return {};
        }
        const OptionRow* row = code == ':' ? nullptr : RowOfCode(code);
        if (row == nullptr) {
            return RefusalOf(argv, code);
        }
        if (std::string error = TakeOption(*row, optarg, parsed); !error.empty()) {
            return error;
        }
        if (row->Exits) {
            return {};
        }
    }
}

// --palette-colors beside the format it fills; empty when it fits.
std::string PaletteColoursError(const CommandLine& line) {
    int bits = IndexBits(line.format);
    std::string format(PixelFormatName(line.format));
    if (line.lvgl.Version != 0) {
        bits = 0;
        if (line.lvgl.Version == 9 && line.lvgl.Cf) {
            const LvglFormat& cf = LvglFormatOf(*line.lvgl.Cf);
            bits = cf.Pixel == LvglPixel::IndexBits ? cf.Bits : 0;
            format = std::string("--cf ") + cf.Name;
        }
    }
    if (bits == 0) {
        return "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 "
               "with --cf I1, I2, I4 or I8";
    }
    const std::size_t given = line.picture.PaletteColours.size();
    if (given > std::size_t{1} << bits) {
        return "--palette-colors gives " + std::to_string(given) + " colours: " + format +
               " holds " + std::to_string(1 << bits);
    }
    return {};
}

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
    if (picture.GammaResize && picture.ResizeWidth == 0 && picture.ResizeHeight == 0) {
        return "--gamma-resize needs --resize";
    }
    if (given.previewScale && line.previewPath.empty()) {
        return "--preview-scale needs --preview";
    }
    if (given.panel && given.format) {
        return "--panel is a format of its own: no --format, --mono or --color";
    }
    if (given.panel && line.lvglArguments.Version != 0) {
        return "--panel does not go with --lvgl";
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
    if (given.paletteColours) {
        if (std::string error = PaletteColoursError(line); !error.empty()) {
            return error;
        }
    }
    if (line.lvgl.Version != 0) {
        return {};
    }
    const PixelFormatTraits& traits = TraitsOf(format);
    if (line.invert && !traits.Inverts) {
        return "--invert needs --format mono1, grey2 or grey4";
    }
    if (given.threshold && format != F::Mono1) {
        return "--threshold needs --format mono1";
    }
    if (picture.DitherMethod != Dither::None && !traits.Dithers) {
        return "--dither needs --format mono1, grey2, grey4, rgb565, rgb565le, rgb332, an index "
               "format or a --panel";
    }
    if (layout.OrderGiven && !traits.HasBitOrder) {
        return "--bit-order needs --format mono1, grey2, grey4, alpha1, index1, index2 or index4";
    }
    if (given.palette && !traits.Indexed) {
        return "--palette needs --format index1, index2, index4 or index8";
    }
    if (layout.Pages && !traits.HasPages) {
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

CommandLine ParseCommandLine(int argc, char* argv[]) {
    ParsedArguments parsed;
    if (std::string error = ReadOptions(argc, argv, parsed); !error.empty()) {
        return UsageError(error);
    }
    CommandLine& line = parsed.Line;
    if (line.action != CommandLine::Action::kConvert) {
        return line;
    }
    if (std::string error = CombinationError(line, parsed.GivenOptions); !error.empty()) {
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
