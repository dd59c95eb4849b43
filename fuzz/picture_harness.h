#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kestrin::fuzzing {

// Writes the bytes to a file and runs whole conversions over it the way the
// command line does, with every decoder: plain colour bytes, a dithered and
// resized grey header over every frame, and a turned, mirrored and covered
// 4-bit grey. Returns a description of the first broken expectation, or an
// empty string. Sanitizer findings abort on their own.
std::string ConvertPictureInSeveralWays(const std::uint8_t* data, std::size_t size);

}  // namespace kestrin::fuzzing
