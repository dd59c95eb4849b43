#include "file_list.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "io_error.h"

namespace kestrin::cli {

namespace {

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
        if (got < 0 && errno == EINTR) {
            continue;
        }
        const int error = got < 0 ? errno : 0;
        if (!standardInput) {
            ::close(fd);
        }
        if (error != 0) {
            throw IoError::FromErrno(error, listPath);
        }
        return text;
    }
}

}  // namespace

void AppendFileList(const std::string& listPath, std::vector<std::string>& paths) {
    const std::string text = ReadWhole(listPath);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end > start && text[end - 1] == '\r') {
            --end;
        }
        paths.emplace_back(text, start, end - start);
        start = next;
    }
}

}  // namespace kestrin::cli
