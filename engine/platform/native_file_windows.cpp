/*
 * Does the file work and the large allocations with Win32 calls, and converts text between the
 * engine's UTF-8 and the system's encodings. Paths pass through ToWide before an open, and a
 * failed open passes through FolderOrError, which picks out folders. Reads and writes go through
 * the replaceable pointers systemRead and systemWrite, whose default functions move at most 1 GiB
 * a call; WriteAll loops until the whole block is out, while Read makes a single call and may
 * return less than was asked.
 */
#include <windows.h>

#include <climits>
#include <cstdlib>
#include <new>

#include "platform/native_file.h"

namespace kestrin::native {

// Goes from UTF-8 to UTF-16 and from there to the code page, as the system offers no direct step.
// Where the code page is 1252, the two bytes C3 BC of "ü" become one UTF-16 unit and then the
// single byte FC.
std::string AnsiCodePageText(std::string_view utf8) {
    bool ascii = true;
    for (char c : utf8) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    // ASCII needs no conversion, and a text longer than INT_MAX is returned unconverted because
    // the system calls take its length as an int.
    if (ascii || utf8.size() > INT_MAX) {
        return std::string(utf8);
    }
    const int size = static_cast<int>(utf8.size());
    // A call without an output buffer only returns the length needed; the second call fills the
    // buffer. With flags of 0, invalid UTF-8 does not make the conversion fail, unlike in ToWide.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    const int bytes =
        ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), length, text.data(), bytes, nullptr, nullptr);
    return text;
}

namespace {

// Paths are UTF-8 in the engine and UTF-16 at the system; a path that is not
// valid UTF-8 names no file.
bool ToWide(const std::string& path, std::wstring& wide) {
    wide.clear();
    // The system call rejects a length of 0, so an empty path is passed on as it is and left for
    // the open to refuse.
    if (path.empty()) {
        return true;
    }
    if (path.size() > INT_MAX) {
        return false;
    }
    const int size = static_cast<int>(path.size());
    // MB_ERR_INVALID_CHARS makes malformed UTF-8 fail instead of being replaced, which could
    // otherwise name a different file.
    int length =
        ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, nullptr, 0);
    if (length <= 0) {
        return false;
    }
    wide.resize(static_cast<std::size_t>(length));
    return ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(), size, wide.data(),
                                 length) == length;
}

int SystemRead(FileHandle file, void* buffer, std::size_t count, std::size_t& got) {
    // ReadFile takes a 32-bit count. A plain cast would turn a request for 4 GiB into 0 bytes, and
    // a result of 0 bytes means the end of the file.
    DWORD step = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD done = 0;
    if (!::ReadFile(file, buffer, step, &done, nullptr)) {
        DWORD error = ::GetLastError();
        // These two errors mean that no more data will come, so they are reported as the end, as a
        // POSIX read does by returning 0.
        if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) {
            got = 0;
            return 0;
        }
        return static_cast<int>(error);
    }
    got = done;
    return 0;
}

ReadFunction systemRead = SystemRead;

// A folder fails an open with access denied; it is told apart, as POSIX
// systems do, so that the reason names it.
int FolderOrError(const std::wstring& path, DWORD error) {
    // The caller passes the error in as a value, since the attribute query may replace the
    // thread's last error. Attributes are asked for only after access was denied, so other
    // failures cost no extra call.
    if (error == ERROR_ACCESS_DENIED) {
        const DWORD attributes = ::GetFileAttributesW(path.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return ERROR_DIRECTORY;
        }
    }
    return static_cast<int>(error);
}

int SystemWrite(FileHandle file, const void* data, std::size_t count, std::size_t& written) {
    // Capped as in SystemRead; WriteAll sends the rest, so 3 GiB go out in at least three calls.
    DWORD step = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
    DWORD done = 0;
    if (!::WriteFile(file, data, step, &done, nullptr)) {
        return static_cast<int>(::GetLastError());
    }
    written = done;
    return 0;
}

WriteFunction systemWrite = SystemWrite;

}  // namespace

int OpenForReading(const std::string& path, FileHandle& file, std::int64_t& size) {
    std::wstring wide;
    if (!ToWide(path, wide)) {
        return ERROR_INVALID_NAME;
    }
    // Read access only, though the classic open asked for writing too: the
    // reader never writes, and a read-only file must convert.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FolderOrError(wide, ::GetLastError());
    }
    // A device (NUL, CON, COM1) or a pipe opens, but holds no bitmap.
    if (::GetFileType(handle) != FILE_TYPE_DISK) {
        ::CloseHandle(handle);
        return kNotRegularFile;
    }
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(handle, &bytes)) {
        // Read before CloseHandle, which may change the last error.
        int error = static_cast<int>(::GetLastError());
        ::CloseHandle(handle);
        return error;
    }
    // `file` and `size` are set only once nothing can fail any more, so after an error the caller
    // holds no handle to close.
    file = handle;
    size = bytes.QuadPart;
    return 0;
}

// Write sharing is left out, so no other program can open the file for writing while this handle
// is open.
int CreateForWriting(const std::string& path, FileHandle& file) {
    std::wstring wide;
    if (!ToWide(path, wide)) {
        return ERROR_INVALID_NAME;
    }
    // Deletion is shared so that kestrin-convert, interrupted, can remove
    // the temporary file it is writing.
    HANDLE handle = ::CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return FolderOrError(wide, ::GetLastError());
    }
    file = handle;
    return 0;
}

int Read(FileHandle file, void* buffer, std::size_t count, std::size_t& got) {
    return systemRead(file, buffer, count, got);
}

int WriteAll(FileHandle file, const void* data, std::size_t count, std::size_t& done) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        std::size_t written = 0;
        if (int error = systemWrite(file, bytes, count, written); error != 0) {
            return error;
        }
        // A write that succeeds but takes nothing would keep the loop going forever, so it counts
        // as a full disk.
        if (written == 0) {
            return ERROR_DISK_FULL;
        }
        bytes += written;
        count -= written;
        done += written;
    }
    return 0;
}

int SizeOf(FileHandle file, std::int64_t& size) {
    LARGE_INTEGER bytes{};
    if (!::GetFileSizeEx(file, &bytes)) {
        return static_cast<int>(::GetLastError());
    }
    size = bytes.QuadPart;
    return 0;
}

int Close(FileHandle file) {
    if (!::CloseHandle(file)) {
        return static_cast<int>(::GetLastError());
    }
    return 0;
}

void SetReadForTesting(ReadFunction read) {
    systemRead = read != nullptr ? read : SystemRead;
}

void SetWriteForTesting(WriteFunction write) {
    systemWrite = write != nullptr ? write : SystemWrite;
}

IoError SystemError(int code, std::string path) {
    return IoError(code, std::move(path), code);
}

void* AllocateLarge(std::size_t bytes) {
#if KESTRIN_CHECKED_MEMORY
    if (void* memory = std::calloc(bytes, 1); memory != nullptr || bytes == 0) {
        return memory;
    }
    throw std::bad_alloc();
#else
    // Committed pages arrive zeroed, as the callers of AllocateLarge are promised. A request for
    // zero bytes fails here and throws, while the checked build may return null for it.
    void* memory = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
#endif
}

void FreeLarge(void* memory, std::size_t) noexcept {
#if KESTRIN_CHECKED_MEMORY
    std::free(memory);
#else
    if (memory != nullptr) {
        // MEM_RELEASE requires a size of 0 and gives back the whole reservation, so the byte count
        // is not needed here.
        VirtualFree(memory, 0, MEM_RELEASE);
    }
#endif
}

}  // namespace kestrin::native
