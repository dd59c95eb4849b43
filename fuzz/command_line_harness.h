#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::fuzzing {

// Runs kestrin-convert as the input asks (see command_line_input.h) in a
// scratch folder that is emptied first, with standard input, output and
// error of its own. Returns a description of the first broken expectation,
// or an empty string. Sanitizer findings abort on their own.
std::string RunCommandLine(const std::uint8_t* data, std::size_t size);

}  // namespace kestrin::fuzzing
