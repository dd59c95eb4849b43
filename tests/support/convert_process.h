#pragma once

// kestrin-convert started as a process in a test's folder, with its exit
// status, stdout and stderr collected.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "temp_folder.h"

namespace kestrin::testing {

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs kestrin-convert in `folder` with the given arguments.
inline Outcome RunConvert(const TempFolder& folder, const std::vector<std::string>& arguments) {
    const std::string outFile = folder / ".stdout";
    const std::string errFile = folder / ".stderr";
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) {
            ::_exit(127);
        }
        int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(KESTRIN_CONVERT));
        for (const auto& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::setenv("LC_ALL", "C", 1);
        ::execv(KESTRIN_CONVERT, argv.data());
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
    return outcome;
}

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

}  // namespace kestrin::testing
