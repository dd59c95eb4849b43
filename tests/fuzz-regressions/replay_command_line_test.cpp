// Replays every input the command-line fuzzer failed on, and its seeds,
// through the same harness: kestrin-convert's main in this process.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "command_line.h"
#include "command_line_harness.h"
#include "command_line_seeds.h"
#include "temp_folder.h"

namespace {

// Gathers the saved fuzzer findings and the generated seeds into one list of named byte strings,
// and runs each as its own parameterized test. A test passes when the harness returns an empty
// string; other text it returns shows up in the failure. A separate test calls the parser twice in
// one process to check that no state carries over.
struct Input {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

std::vector<Input> Inputs() {
    std::vector<Input> inputs;
    std::vector<std::filesystem::path> paths;
    // With an error code passed, a folder that can't be opened gives an empty range instead of an
    // exception, so the seeds still run.
    std::error_code noFolderYet;
    for (const auto& entry :
         std::filesystem::directory_iterator(KESTRIN_FUZZ_COMMAND_LINE_REGRESSIONS, noFolderYet)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the test order the same from run to run.
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
        const std::string bytes = kestrin::testing::ReadFile(path.string());
        inputs.push_back({"finding_" + path.filename().string(),
                          std::vector<std::uint8_t>(bytes.begin(), bytes.end())});
    }
    for (auto& [name, bytes] : kestrin::fuzzing::CommandLineSeeds({KESTRIN_FUZZ_PICTURE_SEEDS})) {
        inputs.push_back({"seed_" + name, std::move(bytes)});
    }
    return inputs;
}

// GoogleTest finds this by its name and prints the input's name instead of dumping its bytes.
void PrintTo(const Input& input, std::ostream* out) {
    *out << input.name;
}

class CommandLineFuzzRegression : public ::testing::TestWithParam<Input> {};

TEST_P(CommandLineFuzzRegression, RunsAsExpected) {
    const Input& input = GetParam();
    EXPECT_EQ(kestrin::fuzzing::RunCommandLine(input.bytes.data(), input.bytes.size()), "");
}

// GoogleTest accepts only letters, digits and underscores here, so "finding_a-1.bin" becomes
// "finding_a_1_bin". Names must stay unique afterwards: files "a-1" and "a.1" would collide.
std::string TestName(const ::testing::TestParamInfo<Input>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        // The cast matters because isalnum is undefined for negative char values, which non-ASCII
        // file names can hold.
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, CommandLineFuzzRegression, ::testing::ValuesIn(Inputs()),
                         TestName);

// The fuzzer parses many command lines in one process: a parse that stopped
// inside a cluster of short options ("-hb" ends at h) must leave nothing of
// it to the next one.
TEST(ParseCommandLineTwice, ForgetsAClusterLeftUnfinished) {
    std::string program = "kestrin-convert";
    std::string cluster = "-hb";
    std::string file = "a.bmp";
    // The count of 3 leaves out the closing null pointer, as in main's argv.
    std::vector<char*> first = {program.data(), cluster.data(), file.data(), nullptr};
    EXPECT_EQ(kestrin::cli::ParseCommandLine(3, first.data()).action,
              kestrin::cli::CommandLine::Action::kHelp);
    std::string mono = "-m";
    std::vector<char*> second = {program.data(), mono.data(), file.data(), nullptr};
    const kestrin::cli::CommandLine line = kestrin::cli::ParseCommandLine(3, second.data());
    EXPECT_EQ(line.action, kestrin::cli::CommandLine::Action::kConvert);
    EXPECT_TRUE(line.headerMode);
    EXPECT_EQ(line.files, std::vector<std::string>{"a.bmp"});
}

}  // namespace
