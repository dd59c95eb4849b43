// kestrin-convert's layouts and code styles: whole expected files computed
// apart from the program (tests/tools/layout_model.py writes them and the
// command lines in tests/data/layouts/cases.txt), and the usage errors of
// styles and options that do not fit together.

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// Runs the converter on copies of one set of input files and judges it in two ways. The first test
// takes its command lines from a table on disk and compares each output whole with the expected
// file of the same name. The second holds combinations that must be refused and checks the message
// and that no output appears. Both make a new folder for every run and fill it before the
// converter starts, so the stored inputs are never written to.
const std::string kLayouts = std::string(KESTRIN_TEST_DATA) + "/layouts";
// Pins the creation time to the one in the expected files; without it no header that carries the
// time could match. The usage-error runs write nothing and do without it.
const ProcessInput kMomentOfTheExpectedFiles = {{{"SOURCE_DATE_EPOCH", "1715074887"}}, "", ""};

// Copies the contents of the inputs folder, subfolders included, into the test's folder, so that
// command lines can use short relative names. A failed copy throws and fails the test.
void CopyInputs(const TempFolder& folder) {
    fs::copy(kLayouts + "/inputs", folder.Path(), fs::copy_options::recursive);
}

TEST(KestrinConvertLayouts, EachStyleAndLayoutGivesItsExpectedFile) {
    const auto cases = CaseTable(kLayouts + "/cases.txt");
    // An empty or cut-down table would let the loop below pass without testing anything.
    ASSERT_GE(cases.size(), 10u);
    for (const auto& fields : cases) {
        // The first field has two uses: it is the name of the output and, with ".expected" added,
        // of the file to compare. The other fields are the command line.
        const std::string& name = fields.front();
        SCOPED_TRACE(name);
        TempFolder folder;
        CopyInputs(folder);
        std::vector<std::string> arguments(fields.begin() + 1, fields.end());
        // A row may place -o itself, to test where it stands; it must then still write to the
        // row's name, since that is the file read below. Otherwise -o goes in front of the row's
        // own arguments.
        if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end()) {
            arguments.insert(arguments.begin(), {"-o", name});
        }
        const Outcome outcome = RunConvert(folder, arguments, kMomentOfTheExpectedFiles);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFile(folder / name), ReadFile(kLayouts + "/" + name + ".expected"));
    }
}

struct MisfitCase {
    std::vector<std::string> arguments;  // before the input odd.bmp
    const char* error;
};

TEST(KestrinConvertLayouts, StylesAndOptionsThatDoNotFitAreUsageErrors) {
    const MisfitCase cases[] = {
        {{"--style", "c", "-b"}, "--style needs header output, not --binary"},
        {{"--style", "each", "--binary", "-f", "mono1"},
         "--style needs header output, not --binary"},
        {{"-f", "rgb565", "--words"}, "--words needs --style c or each and --format rgb565"},
        {{"--style", "c", "-f", "rgb565le", "--words"},
         "--words needs --style c or each and --format rgb565"},
        {{"--style", "each", "-f", "file", "--words"},
         "--words needs --style c or each and --format rgb565"},
        {{"--style", "xbm"}, "--style xbm needs --format mono1"},
        {{"--style", "xbm", "-f", "alpha1"}, "--style xbm needs --format mono1"},
        {{"--style", "xbm", "-f", "mono1", "--pages"},
         "--style xbm takes rows with the lowest bit leftmost: no --pages or --bit-order msb"},
        {{"--style", "xbm", "-f", "mono1", "--bit-order", "msb"},
         "--style xbm takes rows with the lowest bit leftmost: no --pages or --bit-order msb"},
        {{"--style", "xbm", "-f", "mono1", "tall.bmp"},
         "--style xbm holds one picture: one FILE only"},
        {{"--style", "xbm", "-f", "mono1", "--files-from", "list.txt"},
         "--style xbm holds one picture: one FILE only"},
        {{"-f", "grey4", "--pages"}, "--pages needs --format mono1 or alpha1"},
        {{"-f", "rgb565", "--bit-order", "lsb"},
         "--bit-order needs --format mono1, grey2, grey4, alpha1, index1, index2 or index4"},
        {{"-f", "index8", "--bit-order", "lsb"},
         "--bit-order needs --format mono1, grey2, grey4, alpha1, index1, index2 or index4"},
        {{"-f", "rgb565", "--palette", "rgb888"},
         "--palette needs --format index1, index2, index4 or index8"},
        {{"-f", "index4", "--palette", "rgb332"}, "--palette 'rgb332': rgb565 or rgb888"},
        {{"-f", "alpha1", "--invert"}, "--invert needs --format mono1, grey2 or grey4"},
        {{"--style", "java"}, "--style 'java': arduino, c, each or xbm"},
        {{"--bit-order", "middle"}, "--bit-order 'middle': msb or lsb"},
    };
    for (const MisfitCase& c : cases) {
        SCOPED_TRACE(c.error);
        TempFolder folder;
        CopyInputs(folder);
        // The list holds one name, tall.bmp. Together with odd.bmp, added to every case, it makes
        // two pictures, which is what --style xbm must refuse.
        folder.Write("list.txt", {'t', 'a', 'l', 'l', '.', 'b', 'm', 'p', '\n'});
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("odd.bmp");
        ExpectUsageError(RunConvert(folder, arguments), c.error);
        // No file is touched: nothing is made beside the inputs.
        EXPECT_FALSE(fs::exists(folder / "odd.h"));
        // Binary output would be named odd.dat and header output odd.h, so both names are looked
        // for.
        EXPECT_FALSE(fs::exists(folder / "odd.dat"));
    }
}

}  // namespace
}  // namespace kestrin::testing
