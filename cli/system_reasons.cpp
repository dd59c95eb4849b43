/*
 * Turns failures into short English phrases. ReasonOf is the way in for an IoError: a system code,
 * if there is one, goes to SystemReason, and only without one does the file layer's own code
 * choose the phrase. SystemReason maps codes by a table on Windows and asks the C library
 * elsewhere.
 */
#include "system_reasons.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <locale.h>

#include <cerrno>
#include <cstring>
#endif

#include "platform/native_file.h"

namespace kestrin::cli {

namespace {

// Shared by the Windows table and ReasonOf, so that a failure reads the same whichever of them
// words it.
constexpr const char* kNoSuchFile = "No such file or directory";
constexpr const char* kPermissionDenied = "Permission denied";
#ifdef _WIN32
// POSIX systems give their own words for it, through strerror_l.
constexpr const char* kIsADirectory = "Is a directory";
#endif
constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kNameTooLong = "File name too long";
constexpr const char* kInputOutputError = "Input/output error";

}  // namespace

#ifdef _WIN32
// Windows words its messages in the user's language: the codes a file
// operation meets get the C library's English words, which the tests share
// with the other platforms.
std::string SystemReason(int systemCode) {
    // Several Windows codes fold into one phrase, as a missing file, a missing folder and a
    // missing drive do here.
    switch (systemCode) {
        case native::kNotRegularFile:
            return "not a regular file";
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
            return kNoSuchFile;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return kPermissionDenied;
        case ERROR_DIRECTORY:
            return kIsADirectory;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return kNoSpace;
        case ERROR_FILENAME_EXCED_RANGE:
            return kNameTooLong;
        case ERROR_INVALID_NAME:
            return "Invalid argument";
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return "Device or resource busy";
        case ERROR_TOO_MANY_OPEN_FILES:
            return "Too many open files";
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
            return "Broken pipe";
        default:
            break;
    }
    // A code outside the table still shows its number, so that it can be looked up.
    return "system error " + std::to_string(systemCode);
}
#else
std::string SystemReason(int systemCode) {
    // This value is the file layer's own and not an errno, so it must be caught before strerror_l
    // sees it.
    if (systemCode == native::kNotRegularFile) {
        return "not a regular file";
    }
    // The C locale's messages are the C library's English ones.
    static const locale_t english = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    // The locale is made once, at the first call, and kept for the life of the process. If it
    // could not be made, the bare number is given rather than a message in the user's language.
    if (english != static_cast<locale_t>(0)) {
        return strerror_l(systemCode, english);
    }
    return "error " + std::to_string(systemCode);
}
#endif

std::string ReasonOf(const IoError& error) {
    // Zero means that the system gave no code.
    if (error.SystemCode() != 0) {
        return SystemReason(error.SystemCode());
    }
    switch (error.Code()) {
        case io_code::kFileNotFound:
            return kNoSuchFile;
        case io_code::kInvalidFileName:
            return kNameTooLong;
        case io_code::kAccessDenied:
            return kPermissionDenied;
        case io_code::kReadPastEnd:
            return "file ends too early";
        // Without a system code, a failed write is reported as a full disk.
        case io_code::kDiskWriteError:
        case io_code::kDiskFull:
            return kNoSpace;
        case io_code::kFileNotOpen:
            return "cannot be created";
        default:
            break;
    }
    // Codes without a phrase of their own end here.
    return kInputOutputError;
}

}  // namespace kestrin::cli
