#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "native_file.h"

namespace kestrin {

// The run's output file. Every write goes through one 128-byte buffer that
// reaches the disk when it is full and when the file is closed, so a full
// disk shows at the write that fills the buffer or at the close.
class OutputFile {
  public:
    static constexpr std::size_t kBufferSize = 128;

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

    // The text's bytes unchanged, then CR LF.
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

    // Writes what the buffer holds, then closes; both are checked.
    void Close();
    // Writes what the buffer holds if it can and closes, raising nothing:
    // for a run that is already ending with an error.
    void CloseQuietly() noexcept;

  private:
    void Append(std::string_view bytes);
    void Flush();
    [[noreturn]] void ThrowNotOpen() const;

    std::string shownPath_;
    native::FileHandle fd_ = native::kNoFile;
    std::size_t used_ = 0;
    std::uint8_t buffer_[kBufferSize];
};

}  // namespace kestrin
