/*
 * Derives output paths and picture names from an input path by string work alone, without looking
 * at the disk. LastSeparator finds where the file name starts, and the three naming functions
 * build on it to keep folder text apart from the name. PathCharacters counts UTF-8 characters, and
 * IsPathTooLong uses that count on Windows but a byte count elsewhere.
 */
#include "platform/output_naming.h"

#include <climits>

namespace kestrin {

std::size_t LastSeparator(const std::string& path) {
#ifdef _WIN32
    return path.find_last_of("\\/");
#else
    return path.find_last_of('/');
#endif
}

std::size_t PathCharacters(const std::string& path) {
    std::size_t count = 0;
    for (char c : path) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

bool IsPathTooLong(const std::string& path) {
#ifdef _WIN32
    return PathCharacters(path) > kMaxPathCharacters;
#else
    // The system's own limit; a longer name that it refuses is caught where
    // the file is opened.
    return path.size() > PATH_MAX - 1;
#endif
}

std::string OutputPathFor(const std::string& inputPath, bool headerMode) {
    std::size_t separator = LastSeparator(inputPath);
    std::size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    std::size_t dot = inputPath.find_last_of('.');
    // A dot left of nameStart belongs to a folder. In "a.b/pic" the dot is at 1 and nameStart is
    // 4, so the stem is the whole path and the result is "a.b/pic.dat".
    std::size_t stemEnd = dot != std::string::npos && dot >= nameStart ? dot : inputPath.size();
    return inputPath.substr(0, stemEnd) + (headerMode ? ".h" : ".dat");
}

std::string BitmapNameOf(const std::string& inputPath) {
    std::size_t separator = LastSeparator(inputPath);
    if (separator == std::string::npos) {
        return {};
    }
    std::string name = inputPath.substr(separator + 1);
    // Four characters, not four bytes: a name may end in letters of more than one byte.
    std::size_t end = name.size();
    for (int removed = 0; removed < 4; ++removed) {
        if (end == 0) {
            return {};
        }
        // Backs up to the character's lead byte; the end > 0 test stops a name that holds nothing
        // but continuation bytes.
        do {
            --end;
        } while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80);
    }
    return end == 0 ? std::string{} : name.substr(0, end);
}

std::string PictureNameOf(const std::string& inputPath) {
    const std::size_t separator = LastSeparator(inputPath);
    std::string name = separator == std::string::npos ? inputPath : inputPath.substr(separator + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) {
        name.resize(dot);
    }
    return name;
}

}  // namespace kestrin
