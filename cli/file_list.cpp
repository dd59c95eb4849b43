/*
 * Reads a list of paths whole into memory, from a named file or standard input, and then splits
 * the text into lines. Each platform has its own ReadWhole, but both return the bytes unaltered
 * and throw on a failed read, so AppendFileList parses one form everywhere. Since reading finishes
 * before parsing starts, a failed read leaves the caller's vector as it was.
 */
#include "file_list.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include <cerrno>

#include "platform/io_error.h"
#include "platform/native_file.h"

namespace kestrin::cli {

namespace {

// What a failure to read the list names.
std::string ShownName(const std::string& listPath) {
    return listPath == "-" ? "standard input" : listPath;
}

#ifdef _WIN32
// Through the file layer's handles: the bytes as they are, with no text-mode
// translation of line ends or of Ctrl+Z, and the list's path as UTF-8.
std::string ReadWhole(const std::string& listPath) {
    const bool standardInput = listPath == "-";
    native::FileHandle file = native::kNoFile;
    std::int64_t size = 0;
    if (standardInput) {
        file = ::GetStdHandle(STD_INPUT_HANDLE);
        if (file == nullptr) {
            return {};  // started without standard input: an empty list
        }
    } else if (int error = native::OpenForReading(listPath, file, size); error != 0) {
        throw native::SystemError(error, listPath);
    }
    std::string text;
    char buffer[64 * 1024];
    int error = 0;
    for (;;) {
        std::size_t got = 0;
        error = native::Read(file, buffer, sizeof buffer, got);
        if (error != 0 || got == 0) {
            break;
        }
        text.append(buffer, got);
    }
    // Only a handle opened here is closed; standard input belongs to the process. Closing comes
    // before the throw below, so a failed read doesn't leak the handle.
    if (!standardInput) {
        native::Close(file);
    }
    if (error != 0) {
        throw native::SystemError(error, ShownName(listPath));
    }
    return text;
}
#else
std::string ReadWhole(const std::string& listPath) {
    const bool standardInput = listPath == "-";
    int fd = standardInput ? STDIN_FILENO : ::open(listPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        throw IoError::FromErrno(errno, listPath);
    }
    std::string text;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        // A signal that interrupts the read before any byte arrives is no failure, so the read is
        // tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // Saved before close, which may overwrite errno.
        const int error = got < 0 ? errno : 0;
        if (!standardInput) {
            ::close(fd);
        }
        if (error != 0) {
            throw IoError::FromErrno(error, ShownName(listPath));
        }
        return text;
    }
}
#endif

}  // namespace

void AppendFileList(const std::string& listPath, std::vector<std::string>& paths) {
    const std::string text = ReadWhole(listPath);
    std::size_t start = 0;
    while (start < text.size()) {
        // For "a\r\n \nb" the passes take "a" (end moves from 2 to 1), skip the blank, and take
        // "b", whose end is the text's size.
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        // The search may run past this line, so its result is compared with end: a hit at or
        // beyond it, or npos, means only blanks. Blanks around a path are kept.
        if (text.find_first_not_of(" \t", start) < end) {
            paths.emplace_back(text, start, end - start);
        }
        start = next;
    }
}

}  // namespace kestrin::cli
