#pragma once

#include <span>
#include <string>

namespace kestrin {

// Whether `outputPath` names the same file as one of `inputPaths`: the same
// file on disk (also through a link), or, where a file does not exist yet,
// the same path once resolved. Empty input paths name nothing.
bool NamesOneOf(const std::string& outputPath, std::span<const std::string> inputPaths);

}  // namespace kestrin
