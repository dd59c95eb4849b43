#pragma once

#include <string>

#include "platform/io_error.h"

namespace kestrin::cli {

// The reason for a system's error code (errno, or GetLastError on Windows) in
// the words of the C library's English messages, whatever the user's locale,
// so that a script or a bug report reads the same everywhere.
std::string SystemReason(int systemCode);

// The reason a failed file operation gives the user: the system's where it
// gave one, else the file layer's own, in the same words.
std::string ReasonOf(const IoError& error);

}  // namespace kestrin::cli
