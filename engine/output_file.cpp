#include "output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io_error.h"

namespace kestrin {

OutputFile::WriteFunction OutputFile::systemWrite_ = ::write;

void OutputFile::SetWriteForTesting(WriteFunction write) {
    systemWrite_ = write != nullptr ? write : ::write;
}

namespace {

// Writes all bytes, adding those written to `done`, or reports the errno of
// the failure.
int WriteAll(OutputFile::WriteFunction write, int fd, const std::uint8_t* data, std::size_t size,
             std::size_t& done) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (written == 0) {
            return ENOSPC;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        done += static_cast<std::size_t>(written);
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

void OutputFile::ThrowNotOpen() {
    throw IoError(io_code::kFileNotOpen);
}

void OutputFile::Append(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t room = kBufferSize - used_;
        std::size_t step = bytes.size() < room ? bytes.size() : room;
        std::memcpy(buffer_ + used_, bytes.data(), step);
        used_ += step;
        bytes.remove_prefix(step);
        if (used_ == kBufferSize) {
            WriteOut(used_);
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

void OutputFile::WriteOut(std::size_t count) {
    std::size_t done = 0;
    int error = WriteAll(systemWrite_, fd_, buffer_, count, done);
    // A device that refuses a write of several blocks as a whole may still
    // take the first of them alone: go on block by block, so that the disk
    // keeps every block that 128-byte writes would have left there.
    if (error != 0 && count - done > kBlockSize - done % kBlockSize) {
        error = 0;
        while (error == 0 && done < count) {
            const std::size_t inBlock = kBlockSize - done % kBlockSize;
            error = WriteAll(systemWrite_, fd_, buffer_ + done,
                             count - done < inBlock ? count - done : inBlock, done);
        }
    }
    if (error != 0) {
        used_ = 0;
        throw IoError::FromErrno(error);
    }
    used_ -= count;
    std::memmove(buffer_, buffer_ + count, used_);
}

void OutputFile::Close() {
    if (fd_ < 0) {
        return;
    }
    try {
        WriteOut(used_);
    } catch (...) {
        CloseQuietly();
        throw;
    }
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        throw IoError::FromErrno(errno);
    }
}

void OutputFile::CloseQuietly() noexcept {
    if (fd_ < 0) {
        return;
    }
    std::size_t done = 0;
    WriteAll(systemWrite_, fd_, buffer_, used_, done);
    used_ = 0;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace kestrin
