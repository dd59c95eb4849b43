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

// Runs kestrin-convert on copies of prepared inputs and checks two sides of its layouts and
// styles. A table read from the test data gives command lines whose output must equal a stored
// file byte for byte, under a fixed date. A second table, written out below, holds combinations of
// options that must be refused with a given message and without leaving an output. Both tests
// start each case in a fresh folder filled by the same helper, so the stored inputs are not
// written to and no case sees another's files.
const std::string kLayouts = std::string(KESTRIN_TEST_DATA) + "/layouts";
// The stored files were made for this moment. Another value, or none, would change any date in the
// output and break the comparison, so it has to move together with the expected files.
const ProcessInput kMomentOfTheExpectedFiles = {{{"SOURCE_DATE_EPOCH", "1715074887"}}, "", ""};

// Copying a directory into one that exists copies its contents, so the inputs land directly in the
// folder and can be named without a path. The recursive option brings subfolders along. A failed
// copy throws, which ends the test instead of running it without inputs.
void CopyInputs(const TempFolder& folder) {
    fs::copy(kLayouts + "/inputs", folder.Path(), fs::copy_options::recursive);
}

TEST(KestrinConvertLayouts, EachStyleAndLayoutGivesItsExpectedFile) {
    const auto cases = CaseTable(kLayouts + "/cases.txt");
    // Guards against a table that is empty or was cut short: the loop would then have little or
    // nothing to check and the test would pass.
    ASSERT_GE(cases.size(), 10u);
    for (const auto& fields : cases) {
        // The first field serves twice: it names the output in the folder and, with ".expected"
        // added, the stored file. A row must have at least this field, since front() on an empty
        // row is undefined.
        const std::string& name = fields.front();
        SCOPED_TRACE(name);
        TempFolder folder;
        CopyInputs(folder);
        std::vector<std::string> arguments(fields.begin() + 1, fields.end());
        // A row may carry its own -o, for instance to test where the option stands. That option
        // must still lead to the file called `name`, because the comparison reads that one.
        if (std::find(arguments.begin(), arguments.end(), "-o") == arguments.end()) {
            // Inserted at the front, so the row's own arguments keep their order and stay
            // together.
            arguments.insert(arguments.begin(), {"-o", name});
        }
        const Outcome outcome = RunConvert(folder, arguments, kMomentOfTheExpectedFiles);
        // EXPECT with the program's stderr attached, so a failing row explains itself and the
        // following rows still run.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(ReadFile(folder / name), ReadFile(kLayouts + "/" + name + ".expected"));
    }
}

// A refused command line and the reason it must give. `error` is a bare pointer, so the text
// behind it has to outlive the table.
struct MisfitCase {
    std::vector<std::string> arguments;  // before the input odd.bmp
    const char* error;
};

TEST(KestrinConvertLayouts, StylesAndOptionsThatDoNotFitAreUsageErrors) {
    // Builds one colour more than the 256 allowed. Entry i becomes 0000 and two hexadecimal
    // digits: 16 gives 000010 and 255 gives 0000FF. At 256 both digits wrap to 0 and repeat the
    // first colour, so only 256 colours are distinct and the refusal shows that entries are
    // counted, not distinct values.
    std::string colours257 = "000000";
    for (int i = 1; i < 257; ++i) {
        colours257 += ",0000" + std::string(1, "0123456789ABCDEF"[i / 16 % 16]) +
                      std::string(1, "0123456789ABCDEF"[i % 16]);
    }
    // Kept in a named string because the first row stores its c_str(). A temporary would be gone
    // before the loop reads it.
    const std::string tooMany = "--palette-colors '" + colours257 +
                                "': 2 to 256 colours RRGGBB in hexadecimal, separated by commas";
    // odd.bmp is added after each row's arguments, so the row with tall.bmp asks for two files and
    // breaks the one-picture rule. The palette rows try both ends of the range, 1 and 257 colours,
    // and malformed entries. A well-formed list that is too long for its format gets a different
    // message, and ff0000 in lower case counts as well formed there.
    const MisfitCase cases[] = {
        {{"-f", "index8", "--palette-colors", colours257}, tooMany.c_str()},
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
        {{"--panel", "bwr", "-f", "mono1"},
         "--panel is a format of its own: no --format, --mono or --color"},
        {{"-m", "--panel", "bw"}, "--panel is a format of its own: no --format, --mono or --color"},
        {{"--panel", "acep7", "--lvgl", "9"}, "--panel does not go with --lvgl"},
        {{"--panel", "bwrr"}, "unknown --panel NAME 'bwrr': bw, bwr, bwy, bwry, acep7 or spectra6"},
        {{"--panel", "bw", "--invert"}, "--invert needs --format mono1, grey2 or grey4"},
        {{"--panel", "bwry", "--bit-order", "lsb"},
         "--bit-order needs --format mono1, grey2, grey4, alpha1, index1, index2 or index4"},
        {{"--panel", "bw", "--threshold", "100"}, "--threshold needs --format mono1"},
        {{"--panel", "bwr", "--palette-colors", "000000,FFFFFF"},
         "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 with "
         "--cf I1, I2, I4 or I8"},
        {{"-f", "rgb565", "--palette-colors", "000000,FFFFFF"},
         "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 with "
         "--cf I1, I2, I4 or I8"},
        {{"-f", "index1", "--palette-colors", "000000,FFFFFF,ff0000"},
         "--palette-colors gives 3 colours: index1 holds 2"},
        {{"-f", "index2", "--palette-colors", "000000"},
         "--palette-colors '000000': 2 to 256 colours RRGGBB in hexadecimal, separated by commas"},
        {{"-f", "index2", "--palette-colors", "000000,#FFFFFF"},
         "--palette-colors '000000,#FFFFFF': 2 to 256 colours RRGGBB in hexadecimal, separated "
         "by commas"},
        {{"-f", "index2", "--palette-colors", "000000,FFFFF"},
         "--palette-colors '000000,FFFFF': 2 to 256 colours RRGGBB in hexadecimal, separated by "
         "commas"},
        {{"-f", "index2", "--palette-colors", "000000,,FFFFFF"},
         "--palette-colors '000000,,FFFFFF': 2 to 256 colours RRGGBB in hexadecimal, separated "
         "by commas"},
        {{"-f", "index2", "--palette-colors", "000000,FFFFFG"},
         "--palette-colors '000000,FFFFFG': 2 to 256 colours RRGGBB in hexadecimal, separated "
         "by commas"},
        {{"--lvgl", "9", "--cf", "I1", "--palette-colors", "000000,FFFFFF,FF0000"},
         "--palette-colors gives 3 colours: --cf I1 holds 2"},
        {{"--lvgl", "9", "--cf", "RGB565", "--palette-colors", "000000,FFFFFF"},
         "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 with "
         "--cf I1, I2, I4 or I8"},
        {{"--lvgl", "9", "--palette-colors", "000000,FFFFFF"},
         "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 with "
         "--cf I1, I2, I4 or I8"},
        {{"--lvgl", "8", "--cf", "INDEXED_2BIT", "--palette-colors", "000000,FFFFFF"},
         "--palette-colors needs --format index1, index2, index4 or index8, or --lvgl 9 with "
         "--cf I1, I2, I4 or I8"},
    };
    for (const MisfitCase& c : cases) {
        SCOPED_TRACE(c.error);
        TempFolder folder;
        CopyInputs(folder);
        // Written for every case, though only the row with --files-from reads it. It names one
        // more input, so together with odd.bmp that run has two.
        folder.Write("list.txt", {'t', 'a', 'l', 'l', '.', 'b', 'm', 'p', '\n'});
        // The row is const, so the input is appended to a copy.
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("odd.bmp");
        ExpectUsageError(RunConvert(folder, arguments), c.error);
        // No file is touched: nothing is made beside the inputs.
        EXPECT_FALSE(fs::exists(folder / "odd.h"));
        // The output of a binary run, as odd.h is that of a header run. Both are checked for every
        // row, whichever kind it asked for.
        EXPECT_FALSE(fs::exists(folder / "odd.dat"));
    }
}

}  // namespace
}  // namespace kestrin::testing
