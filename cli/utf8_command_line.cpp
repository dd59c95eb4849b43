/*
 * Gives the program its arguments as UTF-8 strings that own their text. On Windows the wide
 * command line is split afresh and converted; elsewhere argv is copied and the console call does
 * nothing.
 */
#include "utf8_command_line.h"

#ifdef _WIN32
#include <windows.h>

#include <shellapi.h>
#endif

namespace kestrin {

#ifdef _WIN32

namespace {

std::string ToUtf8(const wchar_t* text) {
    int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminating NUL, so 1 is an empty argument and 0 a failed conversion;
    // both give an empty string.
    if (size <= 1) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
    utf8.pop_back();  // the terminating NUL
    return utf8;
}

}  // namespace

std::vector<std::string> Utf8CommandLine(int argc, char* argv[]) {
    int count = 0;
    wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    // If the split fails, the arguments as argv has them are better than none.
    if (wide == nullptr) {
        return std::vector<std::string>(argv, argv + argc);
    }
    std::vector<std::string> arguments;
    for (int i = 0; i < count; ++i) {
        arguments.push_back(ToUtf8(wide[i]));
    }
    ::LocalFree(wide);
    return arguments;
}

void UseUtf8Console() {
    ::SetConsoleOutputCP(CP_UTF8);
}

#else

std::vector<std::string> Utf8CommandLine(int argc, char* argv[]) {
    return std::vector<std::string>(argv, argv + argc);
}

void UseUtf8Console() {}

#endif

}  // namespace kestrin
