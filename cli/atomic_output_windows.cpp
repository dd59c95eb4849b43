#include <windows.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cwchar>

#include "atomic_output.h"
#include "platform/io_error.h"
#include "platform/output_naming.h"

namespace kestrin::cli {

namespace {

// Long enough to tell whose file it is, short enough that a long target name
// still leaves room for the name of its temporary file.
constexpr std::size_t kNameCharactersKept = 64;

// Paths are UTF-8 here and UTF-16 at the system; a path that is not valid
// UTF-8 gives an empty one, which names no file.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty() || utf8.size() > INT_MAX) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    const int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The temporary file of the run, for the console's control handler: an
// interrupted build (Ctrl+C, a closed console window) must not leave it
// behind. The run's output file shares deletion, so the file goes as soon
// as the process has ended.
std::atomic<bool> gTemporaryShown{false};
wchar_t gTemporaryPath[MAX_PATH + 1];

BOOL WINAPI RemoveTemporaryOnInterrupt(DWORD) {
    if (gTemporaryShown.load()) {
        ::DeleteFileW(gTemporaryPath);
    }
    return FALSE;  // the next handler ends the process, as it would have
}

void HandleInterrupts() {
    static bool handled = false;
    if (!handled) {
        handled = true;
        ::SetConsoleCtrlHandler(RemoveTemporaryOnInterrupt, TRUE);
    }
}

void ShowTemporaryToInterrupts(const std::wstring& path) {
    gTemporaryShown = false;
    if (path.size() < MAX_PATH + 1) {
        std::wmemcpy(gTemporaryPath, path.c_str(), path.size() + 1);
        gTemporaryShown = true;
    }
}

enum class Target { kAbsent, kFile, kOther };

// Asks without reading or writing, so that no other program's sharing rules
// are in the way; a folder opens too, for the question.
Target KindOf(const std::wstring& target) {
    HANDLE handle =
        ::CreateFileW(target.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return ::GetLastError() == ERROR_FILE_NOT_FOUND ? Target::kAbsent : Target::kOther;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool file = ::GetFileType(handle) == FILE_TYPE_DISK &&
                      ::GetFileInformationByHandle(handle, &info) &&
                      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    ::CloseHandle(handle);
    return file ? Target::kFile : Target::kOther;
}

// A name of this process's own, for the attempt'th try.
std::wstring UniqueSuffix(unsigned attempt) {
    LARGE_INTEGER counter{};
    ::QueryPerformanceCounter(&counter);
    wchar_t suffix[40];
    std::swprintf(suffix, sizeof suffix / sizeof suffix[0], L".tmp-%lx-%llx",
                  static_cast<unsigned long>(::GetCurrentProcessId()),
                  static_cast<unsigned long long>(counter.QuadPart) + attempt);
    return suffix;
}

}  // namespace

std::string AtomicOutput::CreationPathFor(const std::string& target) {
    Discard();
    target_ = target;
    destination_ = target;
    targetExisted_ = false;

    const std::wstring wideTarget = Wide(target);
    if (wideTarget.empty()) {
        return target;  // fails at the target, for the reason it would
    }
    switch (KindOf(wideTarget)) {
        case Target::kOther:
            // A folder, a device, a name that cannot be looked up: the
            // creation at the target fails, or writes the device, as it would.
            return target;
        case Target::kFile:
            targetExisted_ = true;
            break;
        case Target::kAbsent:
            break;
    }

    const std::size_t separator = wideTarget.find_last_of(L"\\/");
    const std::wstring folder =
        separator == std::wstring::npos ? std::wstring() : wideTarget.substr(0, separator + 1);
    const std::wstring name =
        separator == std::wstring::npos ? wideTarget : wideTarget.substr(separator + 1);
    HandleInterrupts();
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        const std::wstring suffix = UniqueSuffix(attempt);
        // The temporary name keeps within the path limit the target kept.
        const std::size_t fixed = folder.size() + 1 + suffix.size();
        std::size_t kept = fixed < kMaxPathCharacters ? kMaxPathCharacters - fixed : 0;
        kept = (std::min)({kept, kNameCharactersKept, name.size()});
        if (kept > 0 && IS_HIGH_SURROGATE(name[kept - 1])) {
            --kept;
        }
        const std::wstring temporary = folder + L"." + name.substr(0, kept) + suffix;
        HANDLE handle = ::CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle);
            temporary_ = Utf8(temporary);
            ShowTemporaryToInterrupts(temporary);
            return temporary_;
        }
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILENAME_EXCED_RANGE) {
            return target;
        }
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            return {};
        }
    }
    return {};
}

void AtomicOutput::Commit() {
    if (temporary_.empty()) {
        return;
    }
    // Write-through: the rename is on the disk when the build goes on.
    if (!::MoveFileExW(Wide(temporary_).c_str(), Wide(destination_).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const int error = static_cast<int>(::GetLastError());
        Discard();
        throw IoError(error, target_);
    }
    gTemporaryShown = false;
    temporary_.clear();
}

void AtomicOutput::Discard() noexcept {
    if (!temporary_.empty()) {
        gTemporaryShown = false;
        ::DeleteFileW(Wide(temporary_).c_str());
        temporary_.clear();
    }
}

}  // namespace kestrin::cli
