#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::fuzzing {

// Writes the bytes to a file and runs whole conversions over it: Header and
// Binary, each in colour and in grey, then the file twice in one Header run.
// Returns a description of the first broken expectation, or an empty string.
// Sanitizer findings (overflows, leaks, undefined behaviour) abort on their own.
std::string ConvertInAllModes(const std::uint8_t* data, std::size_t size);

}  // namespace kestrin::fuzzing
