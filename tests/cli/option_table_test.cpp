// The options' table and what comes of it: --help laid out from the rows,
// --list-options describing each of them, and the parser taking every value
// that a row lists and refusing others with the row's list.

#include <cctype>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_line.h"
#include "convert_process.h"
#include "option_table.h"
#include "temp_folder.h"
#include "worked_examples.h"

namespace kestrin::testing {
namespace {

using cli::ArgumentKind;
using cli::CommandLine;
using cli::OptionRow;
using cli::OptionRows;

// One parse in this process, with a FILE after the arguments.
CommandLine Parse(std::vector<std::string> arguments) {
    // The parser gets its arguments as main does, with the program's name in front.
    arguments.insert(arguments.begin(), "kestrin-convert");
    arguments.emplace_back("a.bmp");
    // The pointers are collected only after both insertions, because growing the vector of strings
    // could move them and leave earlier pointers dangling. The strings themselves last only until
    // this function returns.
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    // As for main, the array ends in a null pointer that the count passed below leaves out.
    argv.push_back(nullptr);
    return cli::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
}

std::string Spelled(const OptionRow& row) {
    return std::string("--") + row.Long;
}

// How the parser introduces a refused value of the row.
std::string Refusal(const OptionRow& row, const std::string& value) {
    // A row may give its own wording in RefusedAs; otherwise the option's spelling is used, as in
    // "--rotate '45': ".
    return (row.RefusedAs != nullptr ? row.RefusedAs : Spelled(row)) + " '" + value + "': ";
}

// Whether the parse refused the row's value itself, rather than a
// combination of options.
bool RefusedValue(const CommandLine& line, const OptionRow& row, const std::string& value) {
    // Comparing only the start tells the two kinds of error apart. For --filter box alone,
    // "--filter needs --resize" does not begin with "--filter 'box': ", so the value counts as
    // taken.
    return line.action == CommandLine::Action::kUsageError &&
           line.usageError.starts_with(Refusal(row, value));
}

std::string Uppercase(std::string text) {
    for (char& c : text) {
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF, which a plain char can hold.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

TEST(OptionTable, HelpIsTheExpectedText) {
    TempFolder folder;
    Outcome help = RunConvert(folder, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, Golden("help.expected"));
    EXPECT_EQ(help.err, "");
}

TEST(OptionTable, ListOptionsDescribesEveryRowOnALine) {
    TempFolder folder;
    Outcome list = RunConvert(folder, {"--list-options"});
    ASSERT_EQ(list.status, 0);
    std::vector<std::string> lines;
    // Each round steps over the newline it found, so the one that ends the text adds no empty
    // line.
    for (std::size_t start = 0; start < list.out.size();) {
        const std::size_t end = list.out.find('\n', start);
        lines.push_back(list.out.substr(start, end - start));
        start = end + 1;
    }
    // The loop below uses one index for the lines and the rows, so it must stop here if their
    // counts differ.
    ASSERT_EQ(lines.size(), OptionRows().size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The output is one JSON array with an object on each line: the first line also opens the
        // array, the last closes it, and the others end in a comma.
        const std::string begins =
            std::string(i == 0 ? "[" : "") + "{\"long\":\"" + OptionRows()[i].Long + "\",";
        EXPECT_TRUE(lines[i].starts_with(begins)) << lines[i];
        EXPECT_EQ(lines[i].back(), i + 1 == lines.size() ? ']' : ',') << lines[i];
    }
}

TEST(OptionTable, ChoicesAreTakenAndOtherValuesRefusedWithTheList) {
    for (const OptionRow& row : OptionRows()) {
        if (row.Kind != ArgumentKind::Choice) {
            continue;
        }
        SCOPED_TRACE(row.Long);
        ASSERT_FALSE(row.Choices.empty());
        for (const std::string& choice : row.Choices) {
            // The option is parsed without others it may need, so a usage error is allowed here as
            // long as it is not about the value.
            EXPECT_FALSE(RefusedValue(Parse({Spelled(row), choice}), row, choice)) << choice;
            const std::string upper = Uppercase(choice);
            // Choices that uppercase leaves alone, such as numbers, would only repeat the check
            // above. For the rest, the uppercase form must be refused exactly when the row does
            // not set AnyCase.
            if (upper != choice) {
                EXPECT_EQ(RefusedValue(Parse({Spelled(row), upper}), row, upper), !row.AnyCase)
                    << upper;
            }
        }
        CommandLine refused = Parse({Spelled(row), "no-such-value"});
        // The whole message is compared, so a bad value has to be reported ahead of any missing
        // companion option.
        EXPECT_EQ(refused.usageError,
                  Refusal(row, "no-such-value") + cli::Alternatives(row.Choices));
    }
}

TEST(OptionTable, NumbersAreTakenInTheirRangeOnly) {
    for (const OptionRow& row : OptionRows()) {
        if (row.Kind != ArgumentKind::Number) {
            continue;
        }
        SCOPED_TRACE(row.Long);
        const std::string allowed =
            "a number from " + std::to_string(row.Minimum) + " to " + std::to_string(row.Maximum);
        // Both ends belong to the range.
        for (int taken : {row.Minimum, row.Maximum}) {
            const std::string value = std::to_string(taken);
            EXPECT_FALSE(RefusedValue(Parse({Spelled(row), value}), row, value)) << value;
        }
        for (const std::string& offered : row.Offered) {
            EXPECT_FALSE(RefusedValue(Parse({Spelled(row), offered}), row, offered)) << offered;
        }
        // One step outside on each side: a row from 0 to 255 is tried with -1 and 256. A row's
        // limits must leave room for that step within an int.
        for (int outside : {row.Minimum - 1, row.Maximum + 1}) {
            const std::string value = std::to_string(outside);
            EXPECT_EQ(Parse({Spelled(row), value}).usageError, Refusal(row, value) + allowed);
        }
    }
}

// The default a row declares is the one its help names: "[VALUE]", or the
// last of its choices before "[default]".
TEST(OptionTable, DefaultsAreTheOnesTheHelpNames) {
    for (const OptionRow& row : OptionRows()) {
        if (row.Argument == nullptr) {
            continue;
        }
        SCOPED_TRACE(row.Long);
        const std::string help = row.Help;
        const std::size_t mark = help.find("[default]");
        if (mark == std::string::npos) {
            const std::string bracketed = std::string("[") + row.Default + "]";
            // The two sides must agree: a default that is not empty has to stand in the help in
            // brackets, and an empty one must not show up as "[]".
            EXPECT_EQ(help.find(bracketed) != std::string::npos, *row.Default != '\0') << help;
            continue;
        }
        std::string named;
        std::size_t namedAt = 0;
        for (const std::string& choice : row.Choices) {
            // When nothing more is found, find returns npos, which is never below mark, so the
            // search ends there as well.
            for (std::size_t at = help.find(choice); at < mark; at = help.find(choice, at + 1)) {
                // A choice counts only as a whole word, so rgb565 is not found inside rgb565le.
                // Reading just behind the choice is valid even at the end of the help, where a
                // std::string gives a null character.
                const bool word =
                    (at == 0 || !std::isalnum(static_cast<unsigned char>(help[at - 1]))) &&
                    !std::isalnum(static_cast<unsigned char>(help[at + choice.size()]));
                // The latest position wins, whatever the order of the choices: in "a, b [default],
                // c" both a and b stand before the mark, and b is kept.
                if (word && (named.empty() || at > namedAt)) {
                    named = choice;
                    namedAt = at;
                }
            }
        }
        EXPECT_EQ(named, row.Default) << help;
    }
}

TEST(OptionTable, FlagsNameOptionsAndValuesOfTheTable) {
    for (const OptionRow& row : OptionRows()) {
        SCOPED_TRACE(row.Long);
        // Addresses are compared, so the lookup must return the table's own row, and a second row
        // with the same name would fail.
        EXPECT_EQ(cli::OptionNamed(row.Long), &row);
        // A row with SameAs stands for another option with a fixed value, so it takes no argument
        // itself, and that value must be among the other row's choices. A row without it needs a
        // Set of its own.
        if (row.SameAs != nullptr) {
            const OptionRow* same = cli::OptionNamed(row.SameAs);
            ASSERT_NE(same, nullptr);
            EXPECT_EQ(row.Argument, nullptr);
            EXPECT_NE(std::find(same->Choices.begin(), same->Choices.end(), row.SameAsValue),
                      same->Choices.end());
        } else {
            EXPECT_NE(row.Set, nullptr);
        }
        // What a row undoes must exist in the table and be a flag, without an argument.
        if (row.Undoes != nullptr) {
            const OptionRow* undone = cli::OptionNamed(row.Undoes);
            ASSERT_NE(undone, nullptr);
            EXPECT_EQ(undone->Argument, nullptr);
        }
    }
}

// A long option mistyped by a letter too many is named back.
TEST(OptionTable, MistypedOptionsAreSuggested) {
    for (const OptionRow& row : OptionRows()) {
        // For --rotate this gives --rotatex, and the suggestion must be the row's own name, not
        // that of a similar option.
        const std::string mistyped = Spelled(row) + "x";
        EXPECT_EQ(Parse({mistyped}).usageError,
                  "unknown option '" + mistyped + "'; did you mean " + Spelled(row) + "?");
    }
}

}  // namespace
}  // namespace kestrin::testing
