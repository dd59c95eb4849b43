#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/native_file.h"

namespace kestrin {

// The run's output file. The bytes reach the disk in whole blocks of 128, as
// a 128-byte buffer written each time it fills would put them there; the
// blocks are gathered in a large buffer so that many of them go in one write.
// Whoever shows the run's progress calls WriteWholeBlocks() first, so that at
// every moment the operator can see the file holds exactly what 128-byte
// writes would have left, and a full disk fails the run at the same point.
class OutputFile {
  public:
    static constexpr std::size_t kBlockSize = 128;
    static constexpr std::size_t kBufferSize = 512 * kBlockSize;

    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // The path that the errors of this file name: the file the user asked
    // for, which a front end may have redirected elsewhere until the run is
    // over, and which is named even when it was never created.
    void ShowAs(const std::string& path) { shownPath_ = path; }

    // Creates the file, or empties it when it exists. A failure is returned,
    // not raised.
    bool Create(const std::string& path);
    bool IsOpen() const { return fd_ != native::kNoFile; }
    // Why the last Create failed: the system's code; 0 after one that succeeded.
    int CreateError() const { return createError_; }

    // The text's bytes, then CR LF. The text is UTF-8; on Windows the file
    // gets it in the system's ANSI code page (native::AnsiCodePageText), as
    // that system's 8-bit text files hold it.
    void WriteLine(std::string_view text);
    // Raises the error of a write to a file that is not open, as the first
    // write would.
    void RequireOpen() const {
        if (fd_ == native::kNoFile) {
            ThrowNotOpen();
        }
    }

    // Bytes unchanged; the file must be open.
    void WriteBytes(const std::uint8_t* data, std::size_t count) {
        if (kBufferSize - used_ > count) {
            std::memcpy(buffer_ + used_, data, count);
            used_ += count;
            return;
        }
        Append(std::string_view(reinterpret_cast<const char*>(data), count));
    }

    // Room for at most kReserveLimit bytes at the end of the buffer, to be
    // filled in place and taken with Commit(); whole blocks are written first
    // when the room is short. The file must be open.
    static constexpr std::size_t kReserveLimit = kBufferSize / 2;
    std::uint8_t* Reserve(std::size_t count) {
#if KESTRIN_CHECKED_MEMORY
        if (count > kReserveLimit) {
            native::StopOnOverrun("output buffer", 1, static_cast<std::int64_t>(count),
                                  static_cast<std::int64_t>(kReserveLimit));
        }
#endif
        if (kBufferSize - used_ < count) {
            WriteOut(used_ - used_ % kBlockSize);
        }
        return buffer_ + used_;
    }
    void Commit(std::size_t count) {
        used_ += count;
    }

    // Writes every whole block the buffer holds and keeps the rest. A failure
    // is an IoError, and what the buffer held is dropped.
    void WriteWholeBlocks() {
        if (used_ >= kBlockSize) {
            WriteOut(used_ - used_ % kBlockSize);
        }
    }

    // Writes what the buffer holds, then closes; both are checked.
    void Close();
    // Writes what the buffer holds if it can and closes, raising nothing:
    // for a run that is already ending with an error.
    void CloseQuietly() noexcept;

    // Replaces the system write beneath the buffer, so that tests can fill a
    // disk after any number of bytes; nullptr restores the system write.
    using WriteFunction = native::WriteFunction;
    static void SetWriteForTesting(WriteFunction write) {
        native::SetWriteForTesting(write);
    }

  private:
    void Append(std::string_view bytes);
    // Writes the buffer's first `count` bytes and moves the rest to its front.
    void WriteOut(std::size_t count);
    [[noreturn]] void ThrowNotOpen() const;

    std::string shownPath_;
    int createError_ = 0;
    native::FileHandle fd_ = native::kNoFile;
    std::size_t used_ = 0;
    std::uint8_t buffer_[kBufferSize];
};

}  // namespace kestrin
