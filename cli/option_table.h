#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"

namespace kestrin::cli {

// The headings of --help, in its order.
enum class OptionGroup { Output, Pixels, LvglImages, Pictures, InputsAndRun };

const char* GroupHeading(OptionGroup group);

// What an option's argument is: how the parser checks it, and what a tool
// may offer for it.
enum class ArgumentKind {
    None,     // a flag
    Choice,   // one of the row's choices
    Number,   // a whole number from the row's minimum to its maximum
    Text,     // checked by the option's own rule
    File,     // a path to read or write
    PngFile,  // a path of a PNG to write
};

// Which options were given explicitly, for the checks of combinations.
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
    bool panel = false;
    bool paletteColours = false;
};

// What the options read so far have set.
struct ParsedArguments {
    CommandLine Line;
    Given GivenOptions;
};

// An option's argument once its kind has been checked.
struct OptionValue {
    const char* Text = "";  // as given
    int Choice = -1;        // Choice: its index among the row's choices
    int Number = 0;         // Number
};

// Applies an option to what has been read; returns the usage error, or empty.
using OptionSetter = std::string (*)(ParsedArguments& parsed, const OptionValue& value);

// One option of kestrin-convert. The getopt table, --help, the suggestions
// for a mistyped name, the refusals that list the allowed values and
// --list-options (which the page and the bash completion read) all come
// from these rows.
struct OptionRow {
    const char* Long = "";
    // The option in a few words, as a form labels its control ("Dithering").
    const char* Label = "";
    char Short = 0;                  // 0: none
    const char* Argument = nullptr;  // as --help names it; nullptr: a flag
    OptionGroup Group = OptionGroup::Output;
    // --help's text beside the option; each further line is indented under it.
    const char* Help = "";
    ArgumentKind Kind = ArgumentKind::None;
    // Choice: the names taken, in the order the refusal lists them. Text: the
    // names a tool may offer, which the option's own rule checks (--cf's
    // depend on --lvgl).
    std::vector<std::string> Choices = {};
    bool AnyCase = false;  // the names match in any letter case
    int Minimum = 0;       // Number
    int Maximum = 0;
    // Values worth offering where any number of the range is taken.
    std::vector<std::string> Offered = {};
    const char* Default = "";  // the value --help marks as the default, or ""
    // A flag that is another option with a value: -m is --format grey8.
    const char* SameAs = nullptr;
    const char* SameAsValue = nullptr;
    const char* Undoes = nullptr;  // a flag that turns another one back off
    bool Exits = false;            // shows something and exits: nothing else is read
    // How a refused value is introduced; nullptr: "--LONG".
    const char* RefusedAs = nullptr;
    OptionSetter Set = nullptr;  // nullptr: SameAs's setter with SameAsValue
};

// Every option, in the order of --help.
std::span<const OptionRow> OptionRows();

// The row of a long name, or nullptr.
const OptionRow* OptionNamed(std::string_view name);

// "a, b or c".
std::string Alternatives(const std::vector<std::string>& values);

}  // namespace kestrin::cli
