// Replays every input the fuzzer ever failed on through the same harness, so
// that a fault once found stays fixed. Built in the normal and the sanitizer
// builds; a sanitizer finding aborts the test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "run_harness.h"
#include "temp_folder.h"

namespace {

std::vector<std::string> RegressionInputs() {
    std::vector<std::string> names;
    std::error_code noFolderYet;
    for (const auto& entry :
         std::filesystem::directory_iterator(KESTRIN_FUZZ_REGRESSIONS, noFolderYet)) {
        if (entry.is_regular_file()) {
            names.push_back(entry.path().filename().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class FuzzRegression : public ::testing::TestWithParam<std::string> {};

TEST_P(FuzzRegression, ConvertsInEveryModeAsExpected) {
    const std::string bytes =
        kestrin::testing::ReadFile(std::string(KESTRIN_FUZZ_REGRESSIONS) + "/" + GetParam());
    EXPECT_EQ(kestrin::fuzzing::ConvertInAllModes(
                  reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              "");
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, FuzzRegression, ::testing::ValuesIn(RegressionInputs()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegression);

}  // namespace
