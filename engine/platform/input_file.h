#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/native_file.h"

namespace kestrin {

// An input file read strictly forward, one byte at a time, through a buffer
// so that a byte costs no system call. A read beyond the end is an IoError of
// code 100; a failing read is an IoError with its own code, never an end.
class InputFile {
  public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // Opens a regular file for reading. Anything else (missing, a folder, a
    // FIFO, a device) counts as a failed open; nothing is raised.
    bool Open(const std::string& path);
    bool IsOpen() const { return fd_ != native::kNoFile; }

    // Size in bytes at the moment of the call.
    std::int64_t Size();

    // True when the read position is at or beyond the file's current size.
    bool AtEnd() {
        // The size is asked again only when the position has caught up with
        // the last known size, so a file that grows is followed without a
        // system call per pixel.
        return position_ >= knownSize_ && AtEndOfCurrentSize();
    }

    std::uint8_t ReadByte() {
        if (next_ == end_) {
            Refill();
        }
        ++position_;
        return *next_++;
    }

    // The next `count` bytes in one piece, without consuming them, when the
    // buffer can hold them and the file has them; else nullptr. Advance()
    // consumes them afterwards.
    const std::uint8_t* Contiguous(std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) >= count) {
            return next_;
        }
        return FillContiguous(count);
    }
    void Advance(std::size_t count) {
        next_ += count;
        position_ += static_cast<std::int64_t>(count);
    }

    // The size last asked of the system; the file may have changed since.
    std::int64_t KnownSize() const { return knownSize_; }

    void Skip(std::int64_t count);
    // Appends every byte from the read position to the end of the file to
    // `out`. False, with nothing consumed beyond `limit` bytes, when the file
    // holds more than `limit` bytes from here.
    bool ReadRest(std::vector<std::uint8_t>& out, std::int64_t limit);
    // Reads the next `count` bytes into `out`; a file that ends first is an
    // IoError of code 100, like any read past its end.
    void ReadInto(std::uint8_t* out, std::size_t count);

    // Moves forward to the absolute position, but never beyond the end of the
    // file; a position behind the current one is left alone.
    void SkipForwardTo(std::int64_t position);

    std::int64_t Position() const { return position_; }

    // Closes the file; a failing close is an IoError.
    void Close();
    // Closes the file, ignoring any failure: for use when a run is already failing.
    void CloseQuietly() noexcept;

    // Replaces the system read beneath the buffer, so that tests can make a
    // read fail the way a bad disk does; nullptr restores the system's.
    using ReadFunction = native::ReadFunction;
    static void SetReadForTesting(ReadFunction read) { native::SetReadForTesting(read); }

  private:
    void Refill();
    const std::uint8_t* FillContiguous(std::size_t count);
    bool AtEndOfCurrentSize();

    static constexpr std::size_t kBufferSize = 64 * 1024;

    std::string path_;  // named by the errors of this file
    native::FileHandle fd_ = native::kNoFile;
    std::int64_t position_ = 0;
    std::int64_t knownSize_ = 0;
    std::uint8_t* next_ = nullptr;
    std::uint8_t* end_ = nullptr;
    std::uint8_t buffer_[kBufferSize];
};

}  // namespace kestrin
