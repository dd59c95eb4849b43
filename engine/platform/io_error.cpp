#include "platform/io_error.h"

#include <cerrno>

namespace kestrin {

std::string IoErrorMessage(int code) {
    switch (code) {
        case io_code::kFileNotFound:
            return "Datei nicht gefunden";
        case io_code::kInvalidFileName:
            return "Ungültiger Dateiname";
        case io_code::kTooManyOpenFiles:
            return "Zu viele geöffnete Dateien";
        case io_code::kAccessDenied:
            return "Dateizugriff verweigert";
        case io_code::kReadPastEnd:
            return "Versuch hinter dem Dateiende zu lesen";
        case io_code::kDiskWriteError:
            return "Zu wenig Speicherplatz";
        case io_code::kInvalidNumericInput:
            return "Ungültige numerische Eingabe";
        default:
            return "E/A-Fehler " + std::to_string(code);
    }
}

std::string WithFullStop(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        return message + ".";
    }
    return message;
}

int IoCodeFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOENT:
            return io_code::kFileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return io_code::kInvalidFileName;
        case EMFILE:
        case ENFILE:
            return io_code::kTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return io_code::kAccessDenied;
        case ENOSPC:
#ifdef EDQUOT  // not among the Windows run-time library's errno values
        case EDQUOT:
#endif
        case EFBIG:
            return io_code::kDiskFull;
        case EBUSY:
        case ETXTBSY:
            return io_code::kSharingViolation;
        case EBADF:
            return 6;  // invalid handle
        case EIO:
            return io_code::kDeviceError;
        default:
            break;
    }
    // An errno that happens to equal one of the codes above with a meaning of
    // its own (ESRCH is 3, EINTR is 4, the network errors start at 100) must
    // not borrow that meaning; it is shown as a plain device error instead.
    if (errnoValue == io_code::kInvalidFileName || errnoValue == io_code::kTooManyOpenFiles ||
        (errnoValue >= io_code::kReadPastEnd && errnoValue <= io_code::kInvalidNumericInput)) {
        return io_code::kDeviceError;
    }
    return errnoValue;
}

}  // namespace kestrin
