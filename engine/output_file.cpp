#include "output_file.h"

#include <cstring>

#include "io_error.h"

namespace kestrin {

OutputFile::~OutputFile() {
    CloseQuietly();
}

bool OutputFile::Create(const std::string& path) {
    CloseQuietly();
    // A FIFO with no reader fails the creation instead of hanging the run.
    native::FileHandle file = native::kNoFile;
    if (native::CreateForWriting(path, file) != 0) {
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
            Flush();
        }
    }
}

void OutputFile::WriteLine(std::string_view text) {
    if (fd_ == native::kNoFile) {
        ThrowNotOpen();
    }
    Append(text);
    Append("\r\n");
}

void OutputFile::Flush() {
    std::size_t size = used_;
    used_ = 0;
    if (int error = native::WriteAll(fd_, buffer_, size); error != 0) {
        throw native::SystemError(error, shownPath_);
    }
}

void OutputFile::Close() {
    if (fd_ == native::kNoFile) {
        return;
    }
    try {
        Flush();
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
    native::WriteAll(fd_, buffer_, used_);
    used_ = 0;
    native::Close(fd_);
    fd_ = native::kNoFile;
}

}  // namespace kestrin
