#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "platform/native_file.h"

namespace kestrin::native {

namespace {

ReadFunction systemRead = ::read;
WriteFunction systemWrite = ::write;

// O_NONBLOCK only for the open, so that a FIFO without a reader fails instead
// of hanging the run; later writes block.
void ClearNonBlocking(int fd) {
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) {
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
}

}  // namespace

int OpenForReading(const std::string& path, FileHandle& file, std::int64_t& size) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before the file type
    // can be checked.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        // Saved first, because close may overwrite errno.
        int error = errno;
        ::close(fd);
        return error;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return S_ISDIR(info.st_mode) ? EISDIR : kNotRegularFile;
    }
    // A regular file keeps O_NONBLOCK: it changes nothing for one, and
    // clearing it would cost two more calls per input.
    file = fd;
    size = info.st_size;
    return 0;
}

int CreateForWriting(const std::string& path, FileHandle& file) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        return errno;
    }
    ClearNonBlocking(fd);
    file = fd;
    return 0;
}

int Read(FileHandle file, void* buffer, std::size_t count, std::size_t& got) {
    for (;;) {
        ssize_t done = systemRead(file, buffer, count);
        if (done >= 0) {
            got = static_cast<std::size_t>(done);
            return 0;
        }
        if (errno != EINTR) {
            return errno;
        }
    }
}

// Adds to `done` without resetting it, so a caller can carry one total across several calls. If
// 1000 bytes are asked for and the system takes 600, the next pass offers the remaining 400.
int WriteAll(FileHandle file, const void* data, std::size_t count, std::size_t& done) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
        ssize_t written = systemWrite(file, bytes, count);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // Without this exit, a write that takes nothing and reports no error would repeat forever.
        if (written == 0) {
            return ENOSPC;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

int SizeOf(FileHandle file, std::int64_t& size) {
    struct stat info {};
    if (::fstat(file, &info) != 0) {
        return errno;
    }
    size = info.st_size;
    return 0;
}

int Close(FileHandle file) {
    // After EINTR the descriptor is gone all the same; nothing is lost.
    if (::close(file) != 0 && errno != EINTR) {
        return errno;
    }
    return 0;
}

void SetReadForTesting(ReadFunction read) {
    systemRead = read != nullptr ? read : ::read;
}

void SetWriteForTesting(WriteFunction write) {
    systemWrite = write != nullptr ? write : ::write;
}

IoError SystemError(int code, std::string path) {
    return IoError::FromErrno(code, std::move(path));
}

#if !KESTRIN_CHECKED_MEMORY
namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

// Rounds up to whole large pages of 2 MiB: 3 MiB becomes 4 MiB, while exactly 2 MiB stays as it
// is.
std::size_t InLargePages(std::size_t bytes) {
    return (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace
#endif

void* AllocateLarge(std::size_t bytes) {
#if KESTRIN_CHECKED_MEMORY
    // calloc may return null for zero bytes, which is no failure.
    if (void* memory = std::calloc(bytes, 1); memory != nullptr || bytes == 0) {
        return memory;
    }
    throw std::bad_alloc();
#else
    const std::size_t rounded = InLargePages(bytes);
    // Mapped with a large page's worth to spare, then cut down to a stretch
    // that starts on a large page's boundary.
    void* mapped = mmap(nullptr, rounded + kLargePage, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        throw std::bad_alloc();
    }
    auto* start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    // The outer remainder keeps an already aligned start in place. For 3 MiB, 6 MiB are mapped; if
    // they start 0.5 MiB past a boundary, the start moves up by 1.5 MiB, and 1.5 MiB in front and
    // 0.5 MiB behind are unmapped.
    auto* aligned = start + ((kLargePage - address % kLargePage) % kLargePage);
    if (aligned != start) {
        munmap(start, static_cast<std::size_t>(aligned - start));
    }
    if (char* end = start + rounded + kLargePage; aligned + rounded != end) {
        munmap(aligned + rounded, static_cast<std::size_t>(end - (aligned + rounded)));
    }
#ifdef MADV_HUGEPAGE
    madvise(aligned, rounded, MADV_HUGEPAGE);  // only advice: a refusal changes nothing
#endif
    return aligned;
#endif
}

void FreeLarge(void* memory, std::size_t bytes) noexcept {
#if KESTRIN_CHECKED_MEMORY
    static_cast<void>(bytes);
    std::free(memory);
#else
    if (memory != nullptr) {
        munmap(memory, InLargePages(bytes));
    }
#endif
}

}  // namespace kestrin::native
