#pragma once

#include <string>

namespace kestrin::cli {

// Whether `name` can name the header's array in C and C++ alike: an ASCII
// identifier that is no keyword of either language, nor one of the two names
// the header itself uses (`byte`, `PROGMEM`).
bool IsValidArrayName(const std::string& name);

}  // namespace kestrin::cli
