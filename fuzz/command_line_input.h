#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrin::fuzzing {

// One kestrin-convert run as a fuzz input asks for it: the arguments, the
// files of its scratch folder, what standard input and output do, and the
// environment.
//
// An input is a list of choices, then the separator, then the pictures, each
// after the separator. A choice is three bytes: what (an option of the
// parser's table, or a thing about the run), how the option is spelled, and
// its value (an index into the option's values; 0xFF: a string of the input's
// bytes up to a NUL). An input without the separator is one picture with no
// options.
struct CommandLinePlan {
    std::vector<std::string> arguments;  // argv[1] on
    // Files to make in the scratch folder, by relative path; a path ending in
    // '/' is a folder.
    std::vector<std::pair<std::string, std::string>> files;
    // Symbolic links to make there, each with the path it points to.
    std::vector<std::pair<std::string, std::string>> links;
    std::string standardInput;
    bool standardInputClosed = false;
    bool standardOutputFails = false;
    std::optional<std::string> sourceDateEpoch;

    // What the run was told, as the parser takes it, for the checks.
    bool dryRun = false;
    bool keepGoing = false;
    std::vector<std::string> argumentsWithoutDryRun;  // the same run for real
    std::string previewPath;                          // the last --preview
    bool exits = false;  // --help, --version or another option that ends the run at once
    bool outputToStandardOutput = false;
};

// Files that stand where the run may write: each holds kKeptContent until a
// run replaces it ("link.h" points to the last).
inline constexpr const char* kKeptFiles[] = {"kept.h", "kept.png", "dir/linked.h"};
inline constexpr std::string_view kKeptContent = "kept\n";

inline constexpr std::string_view kPictureSeparator = "#KESTRIN-PICTURE#";

CommandLinePlan PlanOf(const std::uint8_t* data, std::size_t size);

// The input that asks for `arguments` (options and their values as a user
// types them: each option a separate "--name" with its value after it; a
// value not among the option's own goes in as a string), with the pictures
// given as FILEs. "@stdin N" reads picture N from standard input,
// "@file NAME", "@epoch VALUE", "@names N", "@stdin-closed" and
// "@stdout-fails" ask for the other things about the run.
std::vector<std::uint8_t> InputFor(const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& pictures);

}  // namespace kestrin::fuzzing
