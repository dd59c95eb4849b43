/*
 * Turns raw fuzz bytes into a plan for one command line run, and turns a readable argument list
 * back into such bytes. PlanOf cuts the input at the picture separator, reads the part before it
 * as three-byte choices and builds arguments, files and standard input from them. InputFor goes
 * the other way and writes only the plainest spelling. Both number the options by their place in
 * the list that Options() builds once from the parser's table, with the things that are no option
 * numbered after them. Bytes therefore keep their meaning only while that table and the value
 * lists keep their order.
 */
#include "command_line_input.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "option_table.h"

namespace kestrin::fuzzing {

namespace {

// The things about a run that are no option; each takes a choice's value.
enum Pseudo : int {
    kStandardInputPicture,  // a picture read from standard input ('-')
    kExtraFile,             // a FILE that is no picture
    kSourceDateEpoch,
    kStandardInputClosed,
    kStandardOutputFails,
    kNaming,  // how the pictures' files are named
    // Has to stay last: PlanOf adds it to the number of options to get the range of the first byte
    // of a choice.
    kPseudoCount,
};

// Indexed by Pseudo, so the order here must follow the enum. InputFor compares its arguments with
// these names and writes the index it finds.
const char* const kPseudoNames[] = {"@stdin",        "@file",         "@epoch",
                                    "@stdin-closed", "@stdout-fails", "@names"};

// As a value byte this says that a string follows in the input. It is tested before the byte is
// used as an index, so entry 255 of a value list could not be chosen.
constexpr std::uint8_t kStringValue = 0xFF;

// Spellings of an option: how often each comes follows from the share of
// the spelling byte's values.
enum Spelling {
    kSeparateValue,  // --name VALUE
    kJoinedValue,    // --name=VALUE
    kShortForm,      // -n VALUE, or within a cluster of short flags; else a unique prefix
    kShortJoined,    // -nVALUE; else a prefix of two letters, often ambiguous
    kMisspelled,     // one letter left out
};

// Of the 256 byte values, 160 give the separate value, 30 the joined one, 25 each of the two short
// forms and 16 the misspelling. A zero byte means kSeparateValue, which InputFor relies on.
Spelling SpellingOf(std::uint8_t byte) {
    if (byte < 160) {
        return kSeparateValue;
    }
    if (byte < 190) {
        return kJoinedValue;
    }
    if (byte < 215) {
        return kShortForm;
    }
    if (byte < 240) {
        return kShortJoined;
    }
    return kMisspelled;
}

// An option as the parser's table has it.
struct OptionChoice {
    std::string name;
    bool takesArgument = false;
    char shortName = 0;
    bool exits = false;  // shows something and ends the run
    // Must not be empty when takesArgument is set, because PlanOf takes the value byte modulo its
    // size.
    std::vector<std::string> values;
};

std::string Uppercase(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return text;
}

// Values that the table cannot name: paths of the scratch folder ("dir" is a
// folder, "missing/" is not there, "list.txt" lists pictures, "kept.h" and
// "link.h" stand there already), and texts of an option's own rule.
const std::map<std::string, std::vector<std::string>>& MoreValues() {
    // The keys are long option names without the dashes. Options() looks them up by exact name, so
    // an entry whose option is not in the table has no effect.
    static const std::map<std::string, std::vector<std::string>> values = {
        {"output",
         {"out.h", "out.c", "out.bin", "-", "dir", "dir/out.dat", "missing/out.h", "/dev/full",
          "pic0.png", "preview.png", "", "kept.h", "link.h"}},
        {"preview",
         {"preview.png", "dir", "dir/p.png", "missing/p.png", "/dev/full", "-", "", "out.h",
          "pic0.png", "kept.png"}},
        {"files-from", {"list.txt", "-", "missing.txt", "dir", "empty.txt", "/dev/null", ""}},
        {"array-name", {"img", "_x1", "Logo2", "int", "1abc", "a-b", "", "bitmaps"}},
        {"background", {"000000", "#ffffff", "12ab9F", "fff", "#1234567", "gggggg", ""}},
        {"resize",
         {"1x1", "3x", "x5", "17x9", "64x48", "320x240", "128x64", "725x725", "1024x600", "800x800",
          "16384x1", "1x16384", "16385x1", "0x5", "x", "5", "axb", "-1x2", "2x2x2"}},
        {"format", {"index3", "rgb"}},
        {"cf", {"rgb565", "i4", "RGB"}},
    };
    return values;
}

// Every option of the parser's table with every value it takes, in another
// letter case where names may take one, and values just outside: a new
// option is tried as soon as the table has it.
const std::vector<OptionChoice>& Options() {
    // Built on the first call and kept. The position in this vector is the option's number in an
    // input, so a row added to the table in the middle shifts the later options, and stored inputs
    // then ask for other things.
    static const std::vector<OptionChoice> options = [] {
        std::vector<OptionChoice> all;
        for (const cli::OptionRow& row : cli::OptionRows()) {
            OptionChoice option;
            option.name = row.Long;
            option.takesArgument = row.Argument != nullptr;
            option.shortName = row.Short;
            option.exits = row.Exits;
            std::vector<std::string>& values = option.values;
            values = row.Choices;
            // One upper-case name is enough to try the rule, so only the last choice gets one.
            if (row.AnyCase && !row.Choices.empty()) {
                values.push_back(Uppercase(row.Choices.back()));
            }
            if (row.Kind == cli::ArgumentKind::Number) {
                // With a range of 1 to 8 this gives 1, 8, 0, 9 and 4: both ends, one step outside
                // each, and the middle.
                for (int number : {row.Minimum, row.Maximum, row.Minimum - 1, row.Maximum + 1,
                                   (row.Minimum + row.Maximum) / 2}) {
                    values.push_back(std::to_string(number));
                }
                values.insert(values.end(), row.Offered.begin(), row.Offered.end());
                // The maximum with a leading zero, such as 08 for 8.
                values.push_back("0" + std::to_string(row.Maximum));
            }
            const auto more = MoreValues().find(option.name);
            if (more != MoreValues().end()) {
                values.insert(values.end(), more->second.begin(), more->second.end());
            }
            // Besides trying an empty and a senseless value, these two keep the list from being
            // empty for an option that has neither choices nor numbers.
            if (option.takesArgument) {
                values.insert(values.end(), {"", "x"});
            }
            all.push_back(std::move(option));
        }
        return all;
    }();
    return options;
}

// PlanOf makes "dir" and "empty.png" in the scratch folder but not "missing.png". InputFor finds
// its "@file" names here, so a seed can only use a name from this list.
const std::vector<std::string>& ExtraFiles() {
    static const std::vector<std::string> files = {"missing.png", "",          "dir",
                                                   "empty.png",   "/dev/null", "dir/"};
    return files;
}

// Chosen by index from PlanOf and by text from InputFor. The value of twenty nines is too large
// for 64 bits.
const std::vector<std::string>& Epochs() {
    static const std::vector<std::string> epochs = {
        "0", "1700000000", "-1", "abc", "", "99999999999999999999", "253402300800"};
    return epochs;
}

// The file name of picture `n` under naming scheme `scheme`.
std::string PictureName(int scheme, std::size_t n, const std::string& bytes) {
    // The extension comes from the first bytes of the picture, so mutated content that loses its
    // signature is named ".bin". The number is part of the name in each scheme, which keeps the
    // names of one run distinct; PlanOf depends on that when it looks up a picture by name.
    std::string extension = ".bin";
    if (bytes.starts_with("BM")) {
        extension = ".bmp";
    } else if (bytes.starts_with("\x89PNG")) {
        extension = ".png";
    } else if (bytes.starts_with("\xFF\xD8")) {
        extension = ".jpg";
    } else if (bytes.starts_with("GIF8")) {
        extension = ".gif";
    }
    const std::string number = std::to_string(n);
    switch (scheme % 6) {
        case 1:
            return number + " picture" + extension;
        case 2:
            return "\xC3\x84rger" + number + extension;
        case 3:
            return "p" + number;
        case 4:
            return "pic" + number + ".tar" + extension;
        case 5:
            // Needs the folder "sub/", which PlanOf puts among the files for this scheme.
            return "sub/pic" + number + extension;
        default:
            return "pic" + number + extension;
    }
}

// The option getopt takes for "--" + `spelled`: the one of that name, else
// the only one it starts; -1 for none or several.
int Resolved(const std::vector<OptionChoice>& options, const std::string& spelled) {
    // Cuts off a "=VALUE" part, so that only the name is compared.
    const std::string name = spelled.substr(0, spelled.find('='));
    int found = -1;
    for (std::size_t i = 0; i < options.size(); ++i) {
        // An exact name wins even after several options have matched as prefixes: "preview" is
        // that option although "preview-scale" starts with it too.
        if (name == options[i].name) {
            return static_cast<int>(i);
        }
        if (!name.empty() && std::string_view(options[i].name).starts_with(name)) {
            // The first prefix match stores its index, a second one turns it into -2, and later
            // ones leave it there, so three matches cannot look like one.
            found = found == -1 ? static_cast<int>(i) : -2;
        }
    }
    return found < 0 ? -1 : found;
}

// The shortest prefix that names the option alone; the name when there is none.
std::string UniquePrefix(const std::vector<OptionChoice>& options, const std::string& name) {
    // Resolved may return a different option whose whole name is this prefix, hence the comparison
    // of names. For "preview-scale" the prefix "preview" is the other option, so at least
    // "preview-" is needed.
    for (std::size_t length = 1; length < name.size(); ++length) {
        if (Resolved(options, name.substr(0, length)) >= 0 &&
            options[static_cast<std::size_t>(Resolved(options, name.substr(0, length)))].name ==
                name) {
            return name.substr(0, length);
        }
    }
    return name;
}

// A string of the input's choices: its bytes up to a NUL, at most 40, where
// no path can leave the scratch folder, and on one line, as a usage error
// quotes it.
std::string TakeString(const std::uint8_t* data, std::size_t size, std::size_t& at) {
    // Moves `at` past what was read, so the caller goes on with the next choice. "a/b" followed by
    // a NUL gives "a_b" and uses four bytes. At the end of the data the string just stops, and
    // `at` does not go beyond `size`.
    std::string text;
    while (at < size && data[at] != 0 && text.size() < 40) {
        const char c = static_cast<char>(data[at++]);
        text.push_back(c == '/' || c == '\\' || c == '\n' ? '_' : c);
    }
    if (at < size) {
        ++at;  // the NUL, or the byte past the 40th
    }
    return text;
}

}  // namespace

// Works in three steps: cut the input into choices and pictures, turn the choices into arguments
// while noting what the parser will make of them, then lay out the files and append the FILE
// arguments. Any bytes give a plan; what does not fit a rule is wrapped by a modulus or ignored.
CommandLinePlan PlanOf(const std::uint8_t* data, std::size_t size) {
    const std::vector<OptionChoice>& options = Options();
    CommandLinePlan plan;
    const std::string_view whole(reinterpret_cast<const char*>(data), size);
    std::size_t separator = whole.find(kPictureSeparator);
    std::vector<std::string> pictures;
    std::size_t choicesEnd = separator;
    if (separator == std::string_view::npos) {
        pictures.emplace_back(whole);
        // With no choices the loop below does not run, and the whole input is the picture.
        choicesEnd = 0;
    } else {
        // At most four pictures are taken. The fourth still ends at the next separator, and what
        // follows that is dropped.
        while (separator != std::string_view::npos && pictures.size() < 4) {
            const std::size_t start = separator + kPictureSeparator.size();
            separator = whole.find(kPictureSeparator, start);
            pictures.emplace_back(whole.substr(start, separator == std::string_view::npos
                                                          ? std::string_view::npos
                                                          : separator - start));
        }
    }

    int naming = 0;
    std::vector<std::size_t> fromStandardInput;  // pictures read through '-'
    bool secondStandardInput = false;
    std::vector<std::string> extraFiles;
    std::string listVia;  // "list.txt" or "-": the later pictures are listed there
    std::string lastOutput;
    bool lastIsFlagCluster = false;
    std::vector<std::size_t> dryRunAt;  // the last argument is short flags: -b, -bq
    // The first byte of a choice is taken modulo this, so numbers from options.size() on are the
    // Pseudo things. It must not exceed 256, or the last ones could not be reached by a byte.
    const std::size_t kinds = options.size() + kPseudoCount;
    std::size_t at = 0;
    // One or two bytes left before the separator are no choice and are ignored.
    while (at + 3 <= choicesEnd) {
        const std::size_t kind = data[at] % kinds;
        const Spelling spelling = SpellingOf(data[at + 1]);
        const std::uint8_t valueByte = data[at + 2];
        at += 3;
        if (kind >= options.size()) {
            const std::size_t n = valueByte;
            switch (static_cast<Pseudo>(kind - options.size())) {
                case kStandardInputPicture:
                    // The low seven bits pick the picture, and the top bit asks for one more "-"
                    // among the FILEs. 0x81 is picture 1 and a second "-".
                    fromStandardInput.push_back(n & 0x7F);
                    secondStandardInput = secondStandardInput || (n & 0x80) != 0;
                    break;
                case kExtraFile:
                    extraFiles.push_back(ExtraFiles()[n % ExtraFiles().size()]);
                    break;
                case kSourceDateEpoch:
                    plan.sourceDateEpoch = Epochs()[n % Epochs().size()];
                    break;
                case kStandardInputClosed:
                    plan.standardInputClosed = true;
                    break;
                case kStandardOutputFails:
                    plan.standardOutputFails = true;
                    break;
                case kNaming:
                    naming = static_cast<int>(n);
                    break;
                case kPseudoCount:
                    break;
            }
            continue;
        }
        const OptionChoice& option = options[kind];
        const std::string name = option.name;
        std::string value;
        if (option.takesArgument) {
            const auto& values = option.values;
            // Reads only up to choicesEnd, so a string without its NUL cannot run into the
            // separator or the pictures.
            value = valueByte == kStringValue ? TakeString(data, choicesEnd, at)
                                              : values[valueByte % values.size()];
        }
        // How the parser will take it: which option, if any.
        int taken = static_cast<int>(kind);
        bool flagCluster = false;
        switch (spelling) {
            case kSeparateValue:
                plan.arguments.push_back("--" + name);
                if (option.takesArgument) {
                    plan.arguments.push_back(value);
                }
                break;
            case kJoinedValue:
                // A flag gets "=x" here, which getopt refuses, so the choice counts as not taken.
                plan.arguments.push_back("--" + name + "=" + (option.takesArgument ? value : "x"));
                if (!option.takesArgument) {
                    taken = -1;
                }
                break;
            case kShortForm:
            case kShortJoined:
                if (option.shortName != '\0') {
                    const std::string letter(1, option.shortName);
                    if (!option.takesArgument) {
                        // Joins the previous argument if that was made of short flags: -b and then
                        // q become -bq. Pseudo choices add no argument and leave lastIsFlagCluster
                        // alone, so they do not break up a cluster.
                        if (spelling == kShortForm && lastIsFlagCluster) {
                            plan.arguments.back() += letter;
                        } else {
                            plan.arguments.push_back("-" + letter);
                        }
                        flagCluster = true;
                    } else if (spelling == kShortJoined && !value.empty()) {
                        // An empty value cannot be joined, since getopt would then take the next
                        // argument as the value. It goes into an argument of its own below.
                        plan.arguments.push_back("-" + letter + value);
                    } else {
                        plan.arguments.push_back("-" + letter);
                        plan.arguments.push_back(value);
                    }
                } else {
                    // Two letters may start several options. Resolved then gives -1, and nothing
                    // is noted for the checks.
                    const std::string prefix =
                        spelling == kShortForm
                            ? UniquePrefix(options, name)
                            : name.substr(0, std::min<std::size_t>(2, name.size()));
                    plan.arguments.push_back("--" + prefix);
                    if (option.takesArgument) {
                        plan.arguments.push_back(value);
                    }
                    taken = Resolved(options, prefix);
                }
                break;
            case kMisspelled: {
                std::string wrong = name;
                // The value byte also picks the letter. For "output" a byte of 5 removes the last
                // letter, and "outpu" is still a prefix that the parser may accept, which is why
                // the result goes through Resolved.
                wrong.erase(valueByte % wrong.size(), 1);
                plan.arguments.push_back("--" + wrong);
                if (option.takesArgument) {
                    plan.arguments.push_back(value);
                }
                taken = Resolved(options, wrong);
                break;
            }
        }
        lastIsFlagCluster = flagCluster;
        // The parser will not accept this spelling, so it must not change what the checks expect.
        if (taken < 0) {
            continue;
        }
        const std::string takenName = options[static_cast<std::size_t>(taken)].name;
        if (takenName != name) {
            continue;  // another option took the value: nothing to note
        }
        if (name == "dry-run") {
            plan.dryRun = true;
            dryRunAt.push_back(plan.arguments.size() - 1);
        } else if (option.exits) {
            plan.exits = true;
        } else if (name == "keep-going") {
            plan.keepGoing = true;
        } else if (name == "output") {
            // A later choice overwrites an earlier one, so the last --output and the last
            // --preview count.
            lastOutput = value;
        } else if (name == "preview") {
            plan.previewPath = value;
        } else if (name == "files-from" && (value == "list.txt" || value == "-")) {
            listVia = value;
        }
    }
    // Folders stand before the files inside them, such as "dir/linked.h" and the "sub/" pictures.
    plan.files.emplace_back("dir/", "");
    plan.files.emplace_back("sub/", "");
    plan.files.emplace_back("empty.png", "");
    plan.files.emplace_back("empty.txt", "");
    for (const char* kept : kKeptFiles) {
        plan.files.emplace_back(kept, kKeptContent);
    }
    plan.links.emplace_back("link.h", "dir/linked.h");
    std::vector<std::string> names;
    for (std::size_t n = 0; n < pictures.size(); ++n) {
        names.push_back(PictureName(naming, n, pictures[n]));
        plan.files.emplace_back(names.back(), pictures[n]);
    }
    std::vector<std::string> listed;
    std::vector<std::string> fileArguments = names;
    if (!listVia.empty() && !names.empty()) {
        // A single picture goes into the list. Of several, picture 0 stays a FILE argument and the
        // rest are listed, so that both sources are used in one run.
        const std::size_t first = names.size() == 1 ? 0 : 1;
        listed.assign(names.begin() + static_cast<std::ptrdiff_t>(first), names.end());
        fileArguments.resize(first);
    }
    // Two listed pictures give "pic1.png\n", a line of two spaces, an empty line, and then
    // "pic2.png\r\n".
    std::string list;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        // Blank lines and CR LF ends are the list's own to skip and take.
        list += listed[i] + (i % 2 == 0 ? "\n" : "\r\n") + (i == 0 ? "  \n\n" : "");
    }
    // Made even when nothing is listed, in which case it is empty.
    plan.files.emplace_back("list.txt", list);
    if (listVia == "-") {
        plan.standardInput = list;
    }
    // With two FILEs, n = 1 puts the second picture's bytes on standard input and "-" in its
    // place. There is only one standard input, so the last picture chosen wins, also over a list
    // stored there above. A place that is already "-" matches no name and changes nothing.
    for (std::size_t n : fromStandardInput) {
        if (fileArguments.empty()) {
            break;
        }
        const std::size_t index = n % fileArguments.size();
        for (std::size_t p = 0; p < names.size(); ++p) {
            if (names[p] == fileArguments[index]) {
                plan.standardInput = pictures[p];
            }
        }
        fileArguments[index] = "-";
    }
    if (secondStandardInput) {
        fileArguments.push_back("-");
    }
    fileArguments.insert(fileArguments.end(), extraFiles.begin(), extraFiles.end());
    // Without --output, or with an empty one, the first FILE decides: if it is "-", the result is
    // expected on standard output.
    plan.outputToStandardOutput =
        lastOutput == "-" ||
        (lastOutput.empty() && !fileArguments.empty() && fileArguments.front() == "-");
    plan.arguments.insert(plan.arguments.end(), fileArguments.begin(), fileArguments.end());
    // Compares positions, not text, because a value may look like the flag. The noted positions
    // still hold since arguments are only appended after them.
    for (std::size_t i = 0; i < plan.arguments.size(); ++i) {
        if (std::find(dryRunAt.begin(), dryRunAt.end(), i) == dryRunAt.end()) {
            plan.argumentsWithoutDryRun.push_back(plan.arguments[i]);
        }
    }
    return plan;
}

// Writes the choices in the order given, then the pictures, so that PlanOf reads back the same
// request. An option it cannot resolve is left out without an error, and the value after it is
// then skipped too unless it starts with "--". A missing value makes at() throw.
std::vector<std::uint8_t> InputFor(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& pictures) {
    const std::vector<OptionChoice>& options = Options();
    std::vector<std::uint8_t> input;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        for (int p = 0; p < kPseudoCount; ++p) {
            if (argument == kPseudoNames[p]) {
                input.push_back(static_cast<std::uint8_t>(options.size() + p));
                // The spelling byte, which PlanOf does not use for these.
                input.push_back(0);
                std::uint8_t value = 0;
                if (p == kStandardInputPicture || p == kNaming) {
                    value = static_cast<std::uint8_t>(std::stoi(arguments.at(++i)));
                } else if (p == kExtraFile || p == kSourceDateEpoch) {
                    const auto& table = p == kExtraFile ? ExtraFiles() : Epochs();
                    const std::string& wanted = arguments.at(++i);
                    // A text that is not in the table gives the table's size, which PlanOf wraps
                    // round to the first entry. Seeds must therefore use listed texts.
                    value = static_cast<std::uint8_t>(
                        std::find(table.begin(), table.end(), wanted) - table.begin());
                }
                input.push_back(value);
            }
        }
        if (!argument.starts_with("--")) {
            continue;
        }
        const int kind = Resolved(options, argument.substr(2));
        if (kind < 0) {
            continue;
        }
        const OptionChoice& option = options[static_cast<std::size_t>(kind)];
        input.push_back(static_cast<std::uint8_t>(kind));
        // Zero is kSeparateValue, so the option comes back as "--name" with its value as the next
        // argument.
        input.push_back(0);
        if (!option.takesArgument) {
            input.push_back(0);
            continue;
        }
        const std::string& value = arguments.at(++i);
        const auto& values = option.values;
        const auto found = std::find(values.begin(), values.end(), value);
        if (found != values.end()) {
            input.push_back(static_cast<std::uint8_t>(found - values.begin()));
        } else {
            // PlanOf takes at most 40 bytes and replaces slashes, backslashes and line ends, so
            // only a shorter text without these comes back unchanged.
            input.push_back(kStringValue);
            input.insert(input.end(), value.begin(), value.end());
            input.push_back(0);
        }
    }
    for (const std::string& picture : pictures) {
        input.insert(input.end(), kPictureSeparator.begin(), kPictureSeparator.end());
        input.insert(input.end(), picture.begin(), picture.end());
    }
    // Without any separator the choices themselves would be read as a picture. With this one
    // PlanOf finds the options and a single empty picture.
    if (pictures.empty()) {
        input.insert(input.end(), kPictureSeparator.begin(), kPictureSeparator.end());
    }
    return input;
}

}  // namespace kestrin::fuzzing
