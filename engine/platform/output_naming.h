#pragma once

#include <cstddef>
#include <string>

namespace kestrin {

// On Windows, paths longer than this many characters are refused with an
// IoError of code 3.
inline constexpr std::size_t kMaxPathCharacters = 259;

// Whether a path is too long to be opened or created: such a path is refused
// with an IoError of code 3 before the file is touched. On Windows that is
// more than 259 characters; elsewhere the platform's PATH_MAX.
bool IsPathTooLong(const std::string& path);

// The position of the last path separator ('/', and on Windows '\' too), or
// std::string::npos.
std::size_t LastSeparator(const std::string& path);

// The number of characters of a UTF-8 path (continuation bytes do not count).
std::size_t PathCharacters(const std::string& path);

// The first input's path with the extension of its file name replaced by
// ".h" (header) or ".dat" (binary). A bare name is a file in the current folder.
std::string OutputPathFor(const std::string& inputPath, bool headerMode);

// The file name after the last separator without its last four characters;
// empty when that name has four characters or fewer, or the path has no separator.
std::string BitmapNameOf(const std::string& inputPath);

// The file name after the last separator without its extension (the text
// from its last dot on); the whole name when it has no dot.
std::string PictureNameOf(const std::string& inputPath);

}  // namespace kestrin
