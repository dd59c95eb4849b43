#pragma once

#include <string>

namespace kestrin::cli {

// The folder for the program's temporary files, with a separator at its end.
std::string TemporaryFolder();

// Copies standard input, as bytes, into the file `path`; a failure is an
// IoError naming `shownAs`.
void CopyStandardInputTo(const std::string& path, const std::string& shownAs);

// Copies the file `path`, as bytes, to standard output; whether that
// succeeded shows when standard output is closed.
void CopyToStandardOutput(const std::string& path);

}  // namespace kestrin::cli
