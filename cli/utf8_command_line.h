#pragma once

#include <string>
#include <vector>

namespace kestrin {

// The program's arguments as UTF-8, argv[0] included. On Windows they are
// taken from the wide command line, since argv there is in the ANSI code
// page and loses every character that page lacks; elsewhere argv is UTF-8
// already and is returned as given.
std::vector<std::string> Utf8CommandLine(int argc, char* argv[]);

// Makes a console that shows stdout and stderr expect UTF-8 bytes, so that
// German messages and paths read right there; nothing elsewhere.
void UseUtf8Console();

}  // namespace kestrin
