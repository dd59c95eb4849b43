#pragma once

// kestrin-convert started as a process in a test's folder, with its exit
// status, stdout and stderr collected.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace kestrin::testing {

struct Outcome {
    int status = -1;
    std::string out;  // line ends as "\n" on every platform
    std::string err;
};

// What a test may give the process beyond its arguments.
struct ProcessSetUp {
    std::vector<std::pair<std::string, std::string>> environment;  // added to the test's own
    std::optional<std::string> standardInput;                      // else the test's own
};

#ifdef _WIN32

namespace process_detail {

inline std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size = static_cast<int>(utf8.size());
    int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// One argument quoted so that the child's CommandLineToArgvW gives it back
// unchanged: backslashes are literal except before a double quote.
inline std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

inline HANDLE Inheritable(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                         write ? CREATE_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The test's environment with the given variables set, as a block for
// CreateProcessW.
inline std::wstring EnvironmentBlock(
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::wstring> entries;
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(own);
    for (const auto& [name, value] : additions) {
        const std::wstring prefix = Wide(name) + L"=";
        std::erase_if(entries, [&](const std::wstring& e) {
            return ::CompareStringOrdinal(e.c_str(), static_cast<int>(prefix.size()),
                                          prefix.c_str(), static_cast<int>(prefix.size()),
                                          TRUE) == CSTR_EQUAL;
        });
        entries.push_back(prefix + Wide(value));
    }
    std::wstring block;
    for (const auto& entry : entries) {
        block += entry;
        block += L'\0';
    }
    return block + L'\0';
}

// The console's CR LF line ends as "\n", so that expected texts are shared
// with the other platforms.
inline std::string WithNewlines(std::string text) {
    std::string::size_type at = 0;
    while ((at = text.find("\r\n", at)) != std::string::npos) {
        text.erase(at, 1);
        ++at;
    }
    return text;
}

}  // namespace process_detail

// Runs `program` in `folder` with the given arguments.
inline Outcome RunProgram(const std::string& program, const TempFolder& folder,
                          const std::vector<std::string>& arguments,
                          const ProcessSetUp& setUp = {}) {
    using namespace process_detail;
    const std::string outFile = folder / ".stdout";
    const std::string errFile = folder / ".stderr";
    const std::string inFile = folder / ".stdin";
    std::wstring commandLine = Quoted(Wide(program));
    for (const auto& argument : arguments) {
        commandLine += L" " + Quoted(Wide(argument));
    }
    if (setUp.standardInput) {
        std::ofstream(inFile, std::ios::binary) << *setUp.standardInput;
    }
    HANDLE in = setUp.standardInput ? Inheritable(inFile, false) : Inheritable("NUL", false);
    HANDLE out = Inheritable(outFile, true);
    HANDLE err = Inheritable(errFile, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring environment;
    if (!setUp.environment.empty()) {
        environment = EnvironmentBlock(setUp.environment);
    }
    PROCESS_INFORMATION process{};
    Outcome outcome;
    if (::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                         CREATE_UNICODE_ENVIRONMENT,
                         environment.empty() ? nullptr : environment.data(),
                         folder.Path().wstring().c_str(), &startup, &process)) {
        ::WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        ::GetExitCodeProcess(process.hProcess, &status);
        outcome.status = static_cast<int>(status);
        ::CloseHandle(process.hThread);
        ::CloseHandle(process.hProcess);
    } else {
        outcome.status = 127;
    }
    ::CloseHandle(in);
    ::CloseHandle(out);
    ::CloseHandle(err);
    outcome.out = WithNewlines(ReadFile(outFile));
    outcome.err = WithNewlines(ReadFile(errFile));
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    std::filesystem::remove(inFile);
    return outcome;
}

#else

// Runs `program` in `folder` with the given arguments, in the C locale.
inline Outcome RunProgram(const std::string& program, const TempFolder& folder,
                          const std::vector<std::string>& arguments,
                          const ProcessSetUp& setUp = {}) {
    const std::string outFile = folder / ".stdout";
    const std::string errFile = folder / ".stderr";
    const std::string inFile = folder / ".stdin";
    if (setUp.standardInput) {
        std::ofstream(inFile, std::ios::binary) << *setUp.standardInput;
    }
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) {
            ::_exit(127);
        }
        if (setUp.standardInput) {
            ::dup2(::open(inFile.c_str(), O_RDONLY), 0);
        }
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        for (const auto& [name, value] : setUp.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = ReadFile(outFile);
    outcome.err = ReadFile(errFile);
    std::filesystem::remove(outFile);
    std::filesystem::remove(errFile);
    std::filesystem::remove(inFile);
    return outcome;
}

#endif

#ifdef KESTRIN_CONVERT
// Runs kestrin-convert in `folder` with the given arguments.
inline Outcome RunConvert(const TempFolder& folder, const std::vector<std::string>& arguments) {
    return RunProgram(KESTRIN_CONVERT, folder, arguments);
}

inline Outcome RunConvert(const TempFolder& folder, const std::vector<std::string>& arguments,
                          const ProcessSetUp& setUp) {
    return RunProgram(KESTRIN_CONVERT, folder, arguments, setUp);
}
#endif

#if defined(KESTRIN_CONVERT) && !defined(_WIN32)
// What a run may get besides its arguments.
struct ProcessInput {
    // Set in the run's environment. SOURCE_DATE_EPOCH is unset unless given
    // here, so that the environment of the test cannot fix the date.
    std::vector<std::pair<std::string, std::string>> environment;
    // Standard input.
    std::string standardInput;
    // Where standard output goes instead of being collected (/dev/full, say).
    std::string standardOutputTo;
};

// Runs kestrin-convert in `folder` with the given arguments and input.
inline Outcome RunConvert(const TempFolder& folder, const std::vector<std::string>& arguments,
                          const ProcessInput& input) {
    const std::string inFile = folder / ".stdin";
    const std::string outFile =
        input.standardOutputTo.empty() ? folder / ".stdout" : input.standardOutputTo;
    const std::string errFile = folder / ".stderr";
    folder.Write(".stdin",
                 std::vector<std::uint8_t>(input.standardInput.begin(), input.standardInput.end()));
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) {
            ::_exit(127);
        }
        int in = ::open(inFile.c_str(), O_RDONLY);
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KESTRIN_CONVERT));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        ::unsetenv("SOURCE_DATE_EPOCH");
        for (const auto& [name, value] : input.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(KESTRIN_CONVERT, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (input.standardOutputTo.empty()) {
        outcome.out = ReadFile(outFile);
        std::filesystem::remove(outFile);
    }
    outcome.err = ReadFile(errFile);
    std::filesystem::remove(inFile);
    std::filesystem::remove(errFile);
    return outcome;
}
#endif

}  // namespace kestrin::testing
