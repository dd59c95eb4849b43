/*
 * Hands out a file's bytes in order through one fixed buffer. next_ and end_ bound the bytes read
 * but not yet consumed, and position_ counts the consumed ones, so the system's own file offset is
 * ahead of position_ by end_ - next_. Refill replaces a used-up buffer, while FillContiguous keeps
 * the unread rest and adds to it. A read that fails throws an IoError that carries path_.
 */
#include "platform/input_file.h"

#include <algorithm>
#include <cstring>

#include "platform/io_error.h"

namespace kestrin {

InputFile::~InputFile() {
    CloseQuietly();
}

bool InputFile::Open(const std::string& path) {
    CloseQuietly();
    // Set before the attempt, so that after a failed open the "not open" errors still carry the
    // path asked for.
    path_ = path;
    native::FileHandle file = native::kNoFile;
    std::int64_t size = 0;
    if (native::OpenForReading(path, file, size) != 0) {
        return false;
    }
    fd_ = file;
    position_ = 0;
    knownSize_ = size;
    next_ = end_ = buffer_;
    return true;
}

std::int64_t InputFile::Size() {
    if (fd_ == native::kNoFile) {
        return 0;
    }
    // The answer goes straight into knownSize_, which also renews the limit that AtEnd compares
    // with first.
    if (int error = native::SizeOf(fd_, knownSize_); error != 0) {
        throw native::SystemError(error, path_);
    }
    return knownSize_;
}

bool InputFile::AtEndOfCurrentSize() {
    if (fd_ == native::kNoFile) {
        throw IoError(io_code::kFileNotOpen, path_);
    }
    return position_ >= Size();
}

// Call it only when next_ has reached end_: the read overwrites the buffer from its start, and
// unread bytes would be lost.
void InputFile::Refill() {
    if (fd_ == native::kNoFile) {
        throw IoError(io_code::kFileNotOpen, path_);
    }
    std::size_t got = 0;
    if (int error = native::Read(fd_, buffer_, kBufferSize, got); error != 0) {
        throw native::SystemError(error, path_);
    }
    if (got == 0) {
        throw IoError(io_code::kReadPastEnd, path_);
    }
    next_ = buffer_;
    end_ = buffer_ + got;
}

const std::uint8_t* InputFile::FillContiguous(std::size_t count) {
    if (fd_ == native::kNoFile || count > kBufferSize) {
        return nullptr;
    }
    // Keep the unread rest at the front and top the buffer up behind it.
    std::size_t kept = static_cast<std::size_t>(end_ - next_);
    // With 10 bytes unread and 16 wanted, the 10 move to the front and reads continue behind them
    // until at least 16 are there. The two ranges can overlap, hence memmove.
    std::memmove(buffer_, next_, kept);
    next_ = buffer_;
    end_ = buffer_ + kept;
    while (kept < count) {
        std::size_t got = 0;
        if (int error = native::Read(fd_, end_, kBufferSize - kept, got); error != 0) {
            throw native::SystemError(error, path_);
        }
        if (got == 0) {
            // The bytes gathered so far stay unread and position_ is unchanged, so the caller can
            // still take them one by one.
            return nullptr;
        }
        end_ += got;
        kept += got;
    }
    return next_;
}

// Reads its way forward instead of seeking. A count beyond the end of the file ends in Refill's
// error; zero or less does nothing.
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

bool InputFile::ReadRest(std::vector<std::uint8_t>& out, std::int64_t limit) {
    if (fd_ == native::kNoFile) {
        throw IoError(io_code::kFileNotOpen, path_);
    }
    const std::int64_t expected = Size() - position_;
    if (expected > limit) {
        return false;
    }
    out.reserve(out.size() + static_cast<std::size_t>(expected > 0 ? expected : 0));
    std::int64_t taken = 0;
    for (;;) {
        const auto buffered = static_cast<std::size_t>(end_ - next_);
        taken += static_cast<std::int64_t>(buffered);
        // Tested again for each chunk, because the file may have grown since Size(). The chunk
        // that breaks the limit stays in the buffer, but earlier ones are already in `out`.
        if (taken > limit) {
            return false;
        }
        out.insert(out.end(), next_, end_);
        position_ += static_cast<std::int64_t>(buffered);
        next_ = end_ = buffer_;
        std::size_t got = 0;
        if (int error = native::Read(fd_, buffer_, kBufferSize, got); error != 0) {
            throw native::SystemError(error, path_);
        }
        if (got == 0) {
            return true;
        }
        end_ = buffer_ + got;
    }
}

void InputFile::ReadInto(std::uint8_t* out, std::size_t count) {
    while (count > 0) {
        if (next_ == end_) {
            Refill();
        }
        const auto step = std::min(count, static_cast<std::size_t>(end_ - next_));
        std::memcpy(out, next_, step);
        next_ += step;
        position_ += static_cast<std::int64_t>(step);
        out += step;
        count -= step;
    }
}

void InputFile::SkipForwardTo(std::int64_t position) {
    std::int64_t size = Size();
    if (position > size) {
        position = size;
    }
    if (position > position_) {
        Skip(position - position_);
    }
}

void InputFile::Close() {
    if (fd_ == native::kNoFile) {
        return;
    }
    native::FileHandle file = fd_;
    // Cleared before the close, so that after a failing close the destructor does not close the
    // same handle again.
    fd_ = native::kNoFile;
    if (int error = native::Close(file); error != 0) {
        throw native::SystemError(error, path_);
    }
}

void InputFile::CloseQuietly() noexcept {
    if (fd_ != native::kNoFile) {
        native::Close(fd_);
        fd_ = native::kNoFile;
    }
}

}  // namespace kestrin
