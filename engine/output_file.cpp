#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io_error.h"

namespace kestrin {

namespace {

// Writes all bytes or reports the errno of the failure.
int WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t done = ::write(fd, data, size);
        if (done < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (done == 0) {
            return ENOSPC;
        }
        data += done;
        size -= static_cast<std::size_t>(done);
    }
    return 0;
}

}  // namespace

OutputFile::~OutputFile() {
    CloseQuietly();
}

bool OutputFile::Create(const std::string& path) {
    CloseQuietly();
    // O_NONBLOCK only for the open: a FIFO with no reader must fail the
    // creation instead of hanging the run.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return false;
    }
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    fd_ = fd;
    used_ = 0;
    return true;
}

void OutputFile::ThrowNotOpen() const {
    throw IoError(io_code::kFileNotOpen, shownPath_);
}

void OutputFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t room = kBufferSize - used_;
        std::size_t step = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_ + used_, bytes.data(), step);
        used_ += step;
        bytes.remove_prefix(step);
        if (used_ == kBufferSize) {
            Flush();
        }
    }
}

void OutputFile::WriteLine(std::string_view text) {
    if (fd_ < 0) {
        ThrowNotOpen();
    }
    Append(text);
    Append("\r\n");
}

void OutputFile::Flush() {
    std::size_t size = used_;
    used_ = 0;
    if (int error = WriteAll(fd_, buffer_, size); error != 0) {
        throw IoError::FromErrno(error, shownPath_);
    }
}

void OutputFile::Close() {
    if (fd_ < 0) {
        return;
    }
    try {
        Flush();
    } catch (...) {
        CloseQuietly();
        throw;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        throw IoError::FromErrno(errno, shownPath_);
    }
}

void OutputFile::CloseQuietly() noexcept {
    if (fd_ < 0) {
        return;
    }
    WriteAll(fd_, buffer_, used_);
    used_ = 0;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kestrin
