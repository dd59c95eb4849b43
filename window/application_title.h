#pragma once

#include <string>

namespace kestrin::window {

// The caption of the application's error box: the executable's file name
// without its folder, cut before its first ".", with every character after
// the first in lower case ("SAMPLE.Tool.exe" gives "Sample").
std::string ApplicationTitle(const std::string& executablePath);

}  // namespace kestrin::window
