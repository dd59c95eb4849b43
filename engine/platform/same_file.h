#pragma once

#include <functional>
#include <span>
#include <string>

namespace kestrin {

// Whether `outputPath` names the same file as one of `inputPaths`: the same
// file on disk (also through a link), or, where a file does not exist yet,
// the same path once resolved. Empty input paths name nothing. A long list
// takes a while: `meanwhile` is called before each input is looked at, as
// cheap as a pump after a pixel must be.
bool NamesOneOf(const std::string& outputPath, std::span<const std::string> inputPaths,
                const std::function<void()>& meanwhile = {});

}  // namespace kestrin
