// Replays every input the fuzzer ever failed on through the same harness, so
// that a fault once found stays fixed. Built in the normal and the sanitizer
// builds; a sanitizer finding aborts the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "picture_harness.h"
#include "run_harness.h"
#include "temp_folder.h"

namespace {

// The regular files of a folder, each as its full path.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> paths;
    std::error_code noFolderYet;
    for (const auto& entry : std::filesystem::directory_iterator(folder, noFolderYet)) {
        if (entry.is_regular_file()) {
            paths.push_back(entry.path().string());
        }
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> RegressionInputs() {
    return FilesIn(KESTRIN_FUZZ_REGRESSIONS);
}

// The picture fuzzer's findings, and its seeds: every run of the suite takes
// each decoder through the harness's checks once.
std::vector<std::string> PictureInputs() {
    std::vector<std::string> paths = FilesIn(KESTRIN_FUZZ_PICTURE_REGRESSIONS);
    for (std::string& seed : FilesIn(KESTRIN_FUZZ_PICTURE_SEEDS)) {
        paths.push_back(std::move(seed));
    }
    return paths;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, ConvertsInEveryModeAsExpected) {
    const std::string bytes = kestrin::testing::ReadFile(GetParam());
    EXPECT_EQ(kestrin::fuzzing::ConvertInAllModes(
                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              "");
}

class PictureFuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(PictureFuzzRegression, ConvertsInSeveralWaysAsExpected) {
    const std::string bytes = kestrin::testing::ReadFile(GetParam());
    EXPECT_EQ(kestrin::fuzzing::ConvertPictureInSeveralWays(
                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              "");
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    const std::string& path = info.param;
    const std::string folder = std::filesystem::path(path).parent_path().filename().string();
    std::string name = folder + "_" + std::filesystem::path(path).filename().string();
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(RegressionInputs()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);
INSTANTIATE_TEST_SUITE_P(Inputs, PictureFuzzRegression, ::testing::ValuesIn(PictureInputs()),
                         TestName);

}  // namespace
