#pragma once

#include <string>

namespace kestrin::cli {

// What --help shows: the usage, every option of the table by its group, and
// the notes after them.
std::string UsageText();

// What --list-options shows: every option of the table as a JSON array, one
// object a line, for the page's controls, the bash completion and other tools.
std::string OptionsJson();

}  // namespace kestrin::cli
