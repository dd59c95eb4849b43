#pragma once

#include <string>
#include <string_view>

namespace kestrin::cli {

// What --help shows: the usage, every option of the table by its group, and
// the notes after them.
std::string UsageText();

// What --list-options shows: every option of the table as a JSON array, one
// object a line, for the page's controls, the bash completion and other tools.
std::string OptionsJson();

// The output formats' traits as a JSON array, in the table's order, for the
// page's rules on which controls a format takes: name, bits, whether it is
// a panel, and the options that change its values.
std::string FormatsJson();

// The text as a JSON string, quoted and escaped.
std::string JsonText(std::string_view text);

}  // namespace kestrin::cli
