/*
 * Reads a regular file forwards through a buffer, without seeking. The bytes from next_ up to end_
 * are read but not yet consumed, and position_ is the offset of the next byte to consume, not of
 * the descriptor, which runs ahead. Sizes are asked of the system anew each time, so a file that
 * grows while open is noticed.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io_error.h"

namespace kestrin {

InputFile::ReadFunction InputFile::systemRead_ = ::read;

void InputFile::SetReadForTesting(ReadFunction read) {
    systemRead_ = read != nullptr ? read : ::read;
}

InputFile::~InputFile() {
    CloseQuietly();
}

bool InputFile::Open(const std::string& path) {
    CloseQuietly();
    // O_NONBLOCK keeps a FIFO without a writer from hanging the open; such a
    // file is turned away below in any case. A regular file keeps the flag:
    // it changes nothing for one, and clearing it would cost two more calls.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return false;
    }
    fd_ = fd;
    position_ = 0;
    knownSize_ = info.st_size;
    // An empty range makes the first access refill and drops whatever an earlier file left in the
    // buffer.
    next_ = end_ = buffer_;
    return true;
}

std::int64_t InputFile::Size() {
    if (fd_ < 0) {
        return 0;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0) {
        throw IoError::FromErrno(errno);
    }
    knownSize_ = info.st_size;
    return knownSize_;
}

bool InputFile::AtEndOfCurrentSize() {
    if (fd_ < 0) {
        throw IoError(io_code::kFileNotOpen);
    }
    return position_ >= Size();
}

// Overwrites the buffer from its start, so it may be called only once next_ has reached end_.
void InputFile::Refill() {
    if (fd_ < 0) {
        throw IoError(io_code::kFileNotOpen);
    }
    for (;;) {
        ssize_t got = systemRead_(fd_, buffer_, kBufferSize);
        if (got > 0) {
            next_ = buffer_;
            end_ = buffer_ + got;
            return;
        }
        if (got == 0) {
            throw IoError(io_code::kReadPastEnd);
        }
        if (errno != EINTR) {
            throw IoError::FromErrno(errno);
        }
    }
}

// Makes count bytes readable in one piece without consuming them: position_ stays put. If the file
// ends first the result is null, but the bytes gathered remain in the buffer.
const std::uint8_t* InputFile::FillContiguous(std::size_t count) {
    if (fd_ < 0 || count > kBufferSize) {
        return nullptr;
    }
    // Keep the unread rest at the front and top the buffer up behind it.
    std::size_t kept = static_cast<std::size_t>(end_ - next_);
    std::memmove(buffer_, next_, kept);
    next_ = buffer_;
    end_ = buffer_ + kept;
    while (kept < count) {
        // The room left is never zero here, because kept < count <= kBufferSize, so a result of 0
        // does mean the end of the file.
        ssize_t got = systemRead_(fd_, end_, kBufferSize - kept);
        if (got == 0) {
            return nullptr;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw IoError::FromErrno(errno);
        }
        end_ += got;
        kept += static_cast<std::size_t>(got);
    }
    return next_;
}

// With 10 bytes unread, skipping 25 consumes those 10, refills and goes on with 15; running out of
// file raises kReadPastEnd.
void InputFile::Skip(std::int64_t count) {
    while (count > 0) {
        if (next_ == end_) {
            Refill();
        }
        std::int64_t inBuffer = end_ - next_;
        std::int64_t step = count < inBuffer ? count : inBuffer;
        next_ += step;
        position_ += step;
        count -= step;
    }
}

void InputFile::SkipForwardTo(std::int64_t position) {
    std::int64_t size = Size();
    // Clamped so that a target past the end stops there instead of raising an error; a target
    // behind position_ does nothing.
    if (position > size) {
        position = size;
    }
    if (position > position_) {
        Skip(position - position_);
    }
}

void InputFile::Close() {
    if (fd_ < 0) {
        return;
    }
    int fd = fd_;
    // Cleared before the close, so that a failure raised below cannot lead the destructor to close
    // the same descriptor twice.
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        throw IoError::FromErrno(errno);
    }
}

void InputFile::CloseQuietly() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

}  // namespace kestrin
