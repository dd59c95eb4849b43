#pragma once

#include <stdexcept>
#include <string>

namespace kestrin {

// Codes of the file layer; all other codes come from the operating system.
namespace io_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kInvalidFileName = 3;  // path not found, or a name over 259 characters
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kSharingViolation = 32;
inline constexpr int kDiskFull = 112;
inline constexpr int kDeviceError = 1117;
}  // namespace io_code

// The text shown for an error code ("E/A-Fehler <n>" for codes without one of their own).
std::string IoErrorMessage(int code);

// Appends "." when the last character's code is greater than that of "."; an
// error box shows every error message this way.
std::string WithFullStop(const std::string& message);

// Maps an errno value onto the code with the same meaning.
int IoCodeFromErrno(int errnoValue);

// The failure of a checked file operation. It ends the run that raised it.
class IoError : public std::runtime_error {
  public:
    explicit IoError(int code) : std::runtime_error(IoErrorMessage(code)), code_(code) {}

    int Code() const { return code_; }
    std::string Message() const { return what(); }

    static IoError FromErrno(int errnoValue) { return IoError(IoCodeFromErrno(errnoValue)); }

  private:
    int code_;
};

}  // namespace kestrin
