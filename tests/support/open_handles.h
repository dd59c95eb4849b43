#pragma once

// The number of files and other system objects the test process holds open,
// so that a test can say that a run left none behind.

#ifdef _WIN32
#include <windows.h>
#else
#include <filesystem>
#include <iterator>
#endif

namespace kestrin::testing {

inline long OpenHandleCount() {
#ifdef _WIN32
    DWORD count = 0;
    ::GetProcessHandleCount(::GetCurrentProcess(), &count);
    return static_cast<long>(count);
#else
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                         std::filesystem::directory_iterator{});
#endif
}

}  // namespace kestrin::testing
