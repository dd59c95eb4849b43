#pragma once

#include <stdexcept>
#include <string>
#include <utility>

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
// It carries the path of the file it concerns, when there is one, for front
// ends that name it; the message itself never holds the path.
class IoError : public std::runtime_error {
  public:
    explicit IoError(int code, std::string path = {})
        : std::runtime_error(IoErrorMessage(code)), code_(code), path_(std::move(path)) {}

    int Code() const { return code_; }
    std::string Message() const { return what(); }
    const std::string& Path() const { return path_; }

    static IoError FromErrno(int errnoValue, std::string path = {}) {
        return IoError(IoCodeFromErrno(errnoValue), std::move(path));
    }

  private:
    int code_;
    std::string path_;
};

}  // namespace kestrin
