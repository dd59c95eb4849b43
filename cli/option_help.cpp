/*
 * Turns the option table and the pixel format table into text: the --help page, and JSON arrays
 * for other tools. UsageText walks the rows once, sets a heading wherever the group changes and
 * lets AppendOption lay each row out in two columns. OptionsJson and FormatsJson walk their tables
 * in the same way and build the objects with the Json overloads, which are picked by the
 * argument's type. Nothing here keeps state between calls.
 */
#include "option_help.h"

#include <algorithm>
#include <cstdio>
#include <string_view>
#include <vector>

#include "option_table.h"
#include "state/pixel_format.h"

namespace kestrin::cli {

namespace {

const char* const kUsageHead =
    "Usage: kestrin-convert [OPTION]... FILE...\n"
    "  or:  kestrin-convert [OPTION]... --files-from LIST [FILE]...\n"
    "Converts pictures (BMP, PNG, JPEG, GIF) into one C header or raw binary file, named\n"
    "after the first FILE. FILE '-' is standard input (once; named stdin, and with\n"
    "no -o the output goes to standard output).\n"
    "\n";

const char* const kUsageNotes =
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

// The help text's column; an option that reaches it pushes its text two
// spaces further.
constexpr std::size_t kHelpColumn = 25;

// "  -f, --format FORMAT" or "      --words".
std::string Spelled(const OptionRow& row) {
    // Six blanks stand in for a missing short letter, as wide as "  -f, ", so that the long names
    // line up.
    std::string spelled = row.Short != 0 ? std::string("  -") + row.Short + ", " : "      ";
    spelled += "--";
    spelled += row.Long;
    if (row.Argument != nullptr) {
        spelled += ' ';
        spelled += row.Argument;
    }
    return spelled;
}

void AppendOption(const OptionRow& row, std::string& text) {
    std::string line = Spelled(row);
    // The test also keeps the unsigned subtraction from wrapping. "  -f, --format FORMAT" has 21
    // characters and gets 4 blanks; "      --background RRGGBB" has exactly 25 and gets 2, so its
    // help starts at 27.
    line.append(line.size() < kHelpColumn ? kHelpColumn - line.size() : 2, ' ');
    std::string_view help = row.Help;
    for (;;) {
        // On the last line end is npos, which substr cuts down to what is left.
        const std::size_t end = help.find('\n');
        line += help.substr(0, end);
        text += line + '\n';
        if (end == std::string_view::npos) {
            return;
        }
        help.remove_prefix(end + 1);
        // Further lines start at the help column even when the option itself ran past it.
        line.assign(kHelpColumn, ' ');
    }
}

// Bytes from 0x80 up pass through as they are, so UTF-8 stays UTF-8; whether the text is valid
// UTF-8 is not checked.
std::string Json(std::string_view text) {
    std::string json = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (c == '\n') {
            json += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
            json += escaped;
        } else {
            json += c;
        }
    }
    return json + '"';
}

std::string Json(const std::vector<std::string>& values) {
    std::string json = "[";
    for (const std::string& value : values) {
        // Even an empty value adds two quotes, so a length above 1 means that an element is
        // already there.
        if (json.size() > 1) {
            json += ',';
        }
        json += Json(value);
    }
    return json + ']';
}

// Needed beside the string_view overload: a const char* converts to bool before it converts to a
// class, so without this one a literal would print as true. A null pointer gives a bare null,
// distinct from the empty string "".
std::string Json(const char* text) {
    return text == nullptr ? "null" : Json(std::string_view(text));
}

std::string Json(bool value) {
    return value ? "true" : "false";
}

// These words go into the JSON, so renaming one changes what its readers have to match. A value
// outside the cases gives an empty text.
const char* KindName(ArgumentKind kind) {
    switch (kind) {
        case ArgumentKind::None:
            return "flag";
        case ArgumentKind::Choice:
            return "choice";
        case ArgumentKind::Number:
            return "number";
        case ArgumentKind::Text:
            return "text";
        case ArgumentKind::File:
            return "file";
        case ArgumentKind::PngFile:
            return "png-file";
    }
    return "";
}

// The help's lines without the indentation that lays them out.
std::string HelpLines(std::string_view help) {
    std::string lines;
    for (;;) {
        const std::size_t end = help.find('\n');
        std::string_view line = help.substr(0, end);
        // A blank line makes the search return npos; min turns that into the line's length, as
        // remove_prefix must not go past the end. Blanks inside the line stay.
        line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
        lines += line;
        if (end == std::string_view::npos) {
            return lines;
        }
        lines += '\n';
        help.remove_prefix(end + 1);
    }
}

std::string JsonObject(const OptionRow& row) {
    // The limits mean something only for numbers; other kinds print null for both, whatever the
    // row holds.
    const bool number = row.Kind == ArgumentKind::Number;
    std::string json = "{\"long\":" + Json(row.Long);
    json += ",\"label\":" + Json(row.Label);
    // Without a short letter this is "", not a string holding a zero byte.
    json += ",\"short\":" + Json(row.Short != 0 ? std::string(1, row.Short) : std::string());
    json += ",\"argument\":" + Json(row.Argument != nullptr ? row.Argument : "");
    json += ",\"group\":" + Json(GroupHeading(row.Group));
    json += ",\"help\":" + Json(HelpLines(row.Help));
    json += ",\"kind\":" + Json(KindName(row.Kind));
    json += ",\"choices\":" + Json(row.Choices);
    json += ",\"anyCase\":" + Json(row.AnyCase);
    json += ",\"min\":" + (number ? std::to_string(row.Minimum) : "null");
    json += ",\"max\":" + (number ? std::to_string(row.Maximum) : "null");
    json += ",\"offered\":" + Json(row.Offered);
    json += ",\"default\":" + Json(row.Default);
    json += ",\"sameAs\":";
    json += row.SameAs == nullptr
                ? "null"
                : "{\"long\":" + Json(row.SameAs) + ",\"value\":" + Json(row.SameAsValue) + "}";
    json += ",\"undoes\":" + Json(row.Undoes);
    json += ",\"exits\":" + Json(row.Exits);
    return json + '}';
}

}  // namespace

std::string UsageText() {
    std::string text = kUsageHead;
    const OptionRow* previous = nullptr;
    for (const OptionRow& row : OptionRows()) {
        // Only neighbours are compared, so the rows of a group must stand together in the table; a
        // stray row would print its heading a second time.
        if (previous == nullptr || previous->Group != row.Group) {
            text += GroupHeading(row.Group);
            text += ":\n";
        }
        AppendOption(row, text);
        // The loop variable is a reference into the table, so the pointer stays valid in the next
        // round.
        previous = &row;
    }
    return text + kUsageNotes;
}

std::string OptionsJson() {
    std::string json = "[";
    for (const OptionRow& row : OptionRows()) {
        if (json.size() > 1) {
            json += ",\n";
        }
        json += JsonObject(row);
    }
    return json + "]\n";
}

// Walks the same table that --format and --panel take their choices from, but keeps ordinary
// formats and panels in one array, told apart by "panel".
std::string FormatsJson() {
    std::string json = "[";
    for (const PixelFormatTraits& traits : kPixelFormats) {
        if (json.size() > 1) {
            json += ",\n";
        }
        json += "{\"name\":" + Json(traits.Name) + ",\"bits\":" + std::to_string(traits.Bits) +
                ",\"panel\":" + Json(IsPanel(traits.Format)) +
                ",\"indexed\":" + Json(traits.Indexed) + ",\"inverts\":" + Json(traits.Inverts) +
                ",\"dithers\":" + Json(traits.Dithers) +
                ",\"bitOrder\":" + Json(traits.HasBitOrder) +
                ",\"pages\":" + Json(traits.HasPages) + "}";
    }
    return json + "]\n";
}

// Makes the string overload, which the unnamed namespace hides, usable from other files.
std::string JsonText(std::string_view text) {
    return Json(text);
}

}  // namespace kestrin::cli
