#pragma once

#include <string>
#include <vector>

namespace kestrin::cli {

// Appends the paths that the list file `listPath` holds, one per line, to
// `paths`; "-" reads standard input. A line ends at LF or at the end of the
// file, and a CR just before its end is dropped; a line that is empty or
// holds only blanks names nothing and is skipped (a list often ends in one).
// A file that cannot be read is an IoError naming it.
void AppendFileList(const std::string& listPath, std::vector<std::string>& paths);

}  // namespace kestrin::cli
