#pragma once

// The few system calls the file layer needs, one set per platform. Every
// call returns 0 or the system's own error code (errno, or GetLastError on
// Windows); SystemError turns such a code into the IoError the run shows.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#ifndef _WIN32
#include <sys/types.h>

#include <cerrno>
#endif

#include "platform/io_error.h"

// A build under AddressSanitizer checks the program's own stores too: their
// memory comes from the allocator, and their positions are checked.
#if defined(__SANITIZE_ADDRESS__)
#define KESTRIN_CHECKED_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTRIN_CHECKED_MEMORY 1
#endif
#endif
#ifndef KESTRIN_CHECKED_MEMORY
#define KESTRIN_CHECKED_MEMORY 0
#endif

namespace kestrin::native {

#ifdef _WIN32
using FileHandle = void*;                                  // a HANDLE
inline void* const kNoFile = reinterpret_cast<void*>(-1);  // INVALID_HANDLE_VALUE
// Reads up to `count` bytes: 0 with `got` set (0 at the end), else the
// system's error code.
using ReadFunction = int (*)(FileHandle file, void* buffer, std::size_t count, std::size_t& got);
// Writes up to `count` bytes: 0 with `written` set, else the system's error code.
using WriteFunction = int (*)(FileHandle file, const void* data, std::size_t count,
                              std::size_t& written);
#else
using FileHandle = int;
inline constexpr int kNoFile = -1;
// ::read itself, or a stand-in with its contract (the error in errno).
using ReadFunction = ssize_t (*)(int fd, void* buffer, std::size_t count);
// ::write itself, or a stand-in with its contract.
using WriteFunction = ssize_t (*)(int fd, const void* buffer, std::size_t count);
#endif

#ifdef _WIN32
// The bytes that a text write puts into an 8-bit text file there: the
// engine's UTF-8 text in the system's ANSI code page, by the system's own
// conversion with its defaults (a character the code page lacks becomes its
// best fit, else the code page's default character). ASCII stays as it is.
std::string AnsiCodePageText(std::string_view utf8);
#endif

// The code of an open that found something other than a regular file or a
// folder (a device, a pipe): no system call failed, so no system code fits.
inline constexpr int kNotRegularFile = -1;

// The system's code for a name too long to be opened.
#ifdef _WIN32
inline constexpr int kNameTooLong = 206;  // ERROR_FILENAME_EXCED_RANGE
#else
inline constexpr int kNameTooLong = ENAMETOOLONG;
#endif

// Opens an existing regular file for reading, shared with other programs for
// reading and writing. Anything else (missing, a folder, a device, a pipe)
// fails; a device or a pipe with kNotRegularFile. On success `size` holds the
// file's size.
int OpenForReading(const std::string& path, FileHandle& file, std::int64_t& size);

// Creates a file or empties an existing one, for writing; other programs may
// read it meanwhile. Never waits for a reader.
int CreateForWriting(const std::string& path, FileHandle& file);

// Reads up to `count` bytes; `got` is 0 at the end of the file.
int Read(FileHandle file, void* buffer, std::size_t count, std::size_t& got);

// Writes all `count` bytes, adding those that reached the file to `done`
// (also when it fails part-way).
int WriteAll(FileHandle file, const void* data, std::size_t count, std::size_t& done);

int SizeOf(FileHandle file, std::int64_t& size);

int Close(FileHandle file);

// Replaces the system read beneath Read, so that tests can make a read fail
// the way a bad disk does; nullptr restores the system's.
void SetReadForTesting(ReadFunction read);

// Replaces the system write beneath WriteAll, so that tests can fill a disk
// after any number of bytes; nullptr restores the system's.
void SetWriteForTesting(WriteFunction write);

// The IoError for a system error code: on Windows the code itself, which is
// already the table's; elsewhere the errno mapped onto it.
IoError SystemError(int code, std::string path = {});

// Zeroed memory for a large buffer, given back with FreeLarge and the same
// size. Where the system can, it is backed by large pages: a first touch of a
// small page costs more than the work done on it. A checked build takes it
// from the allocator instead, so that the sanitizers see its bounds.
void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* memory, std::size_t bytes) noexcept;

// The same for one of the program's fixed stores, kept until the program ends.
inline void* AllocateStore(std::size_t bytes) {
    return AllocateLarge(bytes);
}

// Ends the program at once, naming the store and the values asked for past
// its end: in a checked build only, where such a write is a fault to find.
[[noreturn]] inline void StopOnOverrun(const char* store, std::int64_t position, std::int64_t count,
                                       std::int64_t capacity) {
    std::fprintf(stderr, "%s: %lld values from position %lld, past the %lld reserved\n", store,
                 static_cast<long long>(count), static_cast<long long>(position),
                 static_cast<long long>(capacity));
    std::abort();
}

}  // namespace kestrin::native
