#include "platform/output_file.h"

#include <cstring>

#include "platform/io_error.h"

namespace kestrin {

OutputFile::~OutputFile() {
    CloseQuietly();
}

bool OutputFile::Create(const std::string& path) {
    CloseQuietly();
    // A FIFO with no reader fails the creation instead of hanging the run.
    native::FileHandle file = native::kNoFile;
    createError_ = native::CreateForWriting(path, file);
    if (createError_ != 0) {
        return false;
    }
    fd_ = file;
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
            WriteOut(used_);
        }
    }
}

void OutputFile::WriteLine(std::string_view text) {
    if (fd_ == native::kNoFile) {
        ThrowNotOpen();
    }
#ifdef _WIN32
    // Windows' 8-bit text files hold the ANSI code page's bytes.
    Append(native::AnsiCodePageText(text));
#else
    Append(text);
#endif
    Append("\r\n");
}

void OutputFile::WriteOut(std::size_t count) {
    std::size_t done = 0;
    int error = native::WriteAll(fd_, buffer_, count, done);
    // A device that refuses a write of several blocks as a whole may still
    // take the first of them alone: go on block by block, so that the disk
    // keeps every block that 128-byte writes would have left there.
    if (error != 0 && count - done > kBlockSize - done % kBlockSize) {
        error = 0;
        while (error == 0 && done < count) {
            const std::size_t inBlock = kBlockSize - done % kBlockSize;
            error = native::WriteAll(fd_, buffer_ + done,
                                     count - done < inBlock ? count - done : inBlock, done);
        }
    }
    if (error != 0) {
        used_ = 0;
        throw native::SystemError(error, shownPath_);
    }
    used_ -= count;
    std::memmove(buffer_, buffer_ + count, used_);
}

void OutputFile::Close() {
    if (fd_ == native::kNoFile) {
        return;
    }
    try {
        WriteOut(used_);
    } catch (...) {
        CloseQuietly();
        throw;
    }
    native::FileHandle file = fd_;
    fd_ = native::kNoFile;
    if (int error = native::Close(file); error != 0) {
        throw native::SystemError(error, shownPath_);
    }
}

void OutputFile::CloseQuietly() noexcept {
    if (fd_ == native::kNoFile) {
        return;
    }
    std::size_t done = 0;
    native::WriteAll(fd_, buffer_, used_, done);
    used_ = 0;
    native::Close(fd_);
    fd_ = native::kNoFile;
}

}  // namespace kestrin
