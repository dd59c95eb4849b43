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

// What a test may give the process besides its arguments.
struct ProcessInput {
    // Set in the process's environment, over the test's own. SOURCE_DATE_EPOCH
    // is unset unless given here, so that the test's environment cannot fix
    // the date.
    std::vector<std::pair<std::string, std::string>> environment;
    // Standard input.
    std::string standardInput;
    // Where standard output goes instead of being collected (/dev/full, say).
    std::string standardOutputTo;
    // Standard output a pipe whose reader has gone, as when a pager quits
    // early; nothing is collected.
    bool standardOutputReaderGone = false;
    // No standard input at all, as a program started with it closed (POSIX).
    bool standardInputClosed = false;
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

// The test's environment with the given variables set and SOURCE_DATE_EPOCH
// unset unless given, as a block for CreateProcessW.
inline std::wstring EnvironmentBlock(
    const std::vector<std::pair<std::string, std::string>>& additions) {
    std::vector<std::wstring> entries;
    wchar_t* own = ::GetEnvironmentStringsW();
    for (const wchar_t* entry = own; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.emplace_back(entry);
    }
    ::FreeEnvironmentStringsW(own);
    const auto unset = [&entries](const std::string& name) {
        const std::wstring prefix = Wide(name) + L"=";
        std::erase_if(entries, [&](const std::wstring& e) {
            return ::CompareStringOrdinal(e.c_str(), static_cast<int>(prefix.size()),
                                          prefix.c_str(), static_cast<int>(prefix.size()),
                                          TRUE) == CSTR_EQUAL;
        });
    };
    unset("SOURCE_DATE_EPOCH");
    for (const auto& [name, value] : additions) {
        unset(name);
        entries.push_back(Wide(name) + L"=" + Wide(value));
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
                          const ProcessInput& input = {}) {
    using namespace process_detail;
    const std::string inFile = folder / ".stdin";
    const std::string outFile =
        input.standardOutputTo.empty() ? folder / ".stdout" : input.standardOutputTo;
    const std::string errFile = folder / ".stderr";
    std::wstring commandLine = Quoted(Wide(program));
    for (const auto& argument : arguments) {
        commandLine += L" " + Quoted(Wide(argument));
    }
    std::ofstream(inFile, std::ios::binary) << input.standardInput;
    HANDLE in = Inheritable(inFile, false);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (input.standardOutputReaderGone) {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE reader = nullptr;
        ::CreatePipe(&reader, &out, &inherit, 0);
        ::CloseHandle(reader);
    } else {
        out = Inheritable(outFile, true);
    }
    HANDLE err = Inheritable(errFile, true);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::wstring environment = EnvironmentBlock(input.environment);
    PROCESS_INFORMATION process{};
    Outcome outcome;
    // Wine has been seen to fail a start now and then on a loaded machine;
    // a start that fails again and again is the test's failure, with its code.
    bool started = false;
    DWORD startError = 0;
    for (int attempt = 0; attempt < 5 && !started; ++attempt) {
        started = ::CreateProcessW(Wide(program).c_str(), commandLine.data(), nullptr, nullptr,
                                   TRUE, CREATE_UNICODE_ENVIRONMENT, environment.data(),
                                   folder.Path().wstring().c_str(), &startup, &process) != 0;
        if (!started) {
            startError = ::GetLastError();
            ::Sleep(200);
        }
    }
    if (started) {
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
    if (input.standardOutputTo.empty() && !input.standardOutputReaderGone) {
        outcome.out = WithNewlines(ReadFile(outFile));
        std::filesystem::remove(outFile);
    }
    outcome.err = WithNewlines(ReadFile(errFile));
    if (!started) {
        outcome.err += "CreateProcessW failed: error " + std::to_string(startError) + "\n";
    }
    std::filesystem::remove(errFile);
    std::filesystem::remove(inFile);
    return outcome;
}

#else

// Runs `program` in `folder` with the given arguments, in the C locale.
inline Outcome RunProgram(const std::string& program, const TempFolder& folder,
                          const std::vector<std::string>& arguments,
                          const ProcessInput& input = {}) {
    const std::string inFile = folder / ".stdin";
    const std::string outFile =
        input.standardOutputTo.empty() ? folder / ".stdout" : input.standardOutputTo;
    const std::string errFile = folder / ".stderr";
    std::ofstream(inFile, std::ios::binary) << input.standardInput;
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) {
            ::_exit(127);
        }
        int in = ::open(inFile.c_str(), O_RDONLY);
        int out = -1;
        if (int pipeEnds[2]; input.standardOutputReaderGone && ::pipe(pipeEnds) == 0) {
            ::close(pipeEnds[0]);
            out = pipeEnds[1];
        } else {
            out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input.standardInputClosed) {
            ::close(in);
            ::close(0);
        } else {
            ::dup2(in, 0);
        }
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        ::unsetenv("SOURCE_DATE_EPOCH");
        for (const auto& [name, value] : input.environment) {
            ::setenv(name.c_str(), value.c_str(), 1);
        }
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (input.standardOutputTo.empty() && !input.standardOutputReaderGone) {
        outcome.out = ReadFile(outFile);
        std::filesystem::remove(outFile);
    }
    outcome.err = ReadFile(errFile);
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

// Runs kestrin-convert in `folder` with the given arguments and input.
inline Outcome RunConvert(const TempFolder& folder, const std::vector<std::string>& arguments,
                          const ProcessInput& input) {
    return RunProgram(KESTRIN_CONVERT, folder, arguments, input);
}
#endif

}  // namespace kestrin::testing
