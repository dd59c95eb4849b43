#include "platform/output_file.h"

#include <gtest/gtest.h>

#include <string>

#ifdef _WIN32
#include <windows.h>
#endif

#include "temp_folder.h"

namespace {

struct TextLine {
    const char* text;      // UTF-8
    const char* expected;  // the file's bytes before CR LF
};

std::string WrittenLine(const std::string& text) {
    kestrin::testing::TempFolder folder;
    const std::string path = folder / "line.h";
    kestrin::OutputFile file;
    EXPECT_TRUE(file.Create(path));
    file.WriteLine(text);
    file.Close();
    return kestrin::testing::ReadFile(path);
}

}  // namespace

// A bitmap's name and the date-time text are the only texts of a header that
// can leave ASCII: Linux writes them as UTF-8, Windows in its ANSI code page
// with the system's best fit (these cases are those of code page 1252, which
// Wine and western Windows use).
TEST(OutputFileTextLine, PlatformTextBytes) {
#ifdef _WIN32
    if (::GetACP() != 1252) {
        GTEST_SKIP() << "the cases are those of code page 1252, not " << ::GetACP();
    }
    const TextLine cases[] = {
        {"/* BITMAP \"arrow\" */", "/* BITMAP \"arrow\" */"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xF6\xDF"
         "e"},  // ö and ß are in the code page
        {"\xE2\x82\xAC"
         "5",
         "\x80"
         "5"},  // the euro sign at 0x80
        {"\xC4\x81"
         "b",
         "ab"},                 // ā: its best fit
        {"\xE4\xB8\xAD", "?"},  // a CJK letter: the default character
    };
#else
    const TextLine cases[] = {
        {"/* BITMAP \"arrow\" */", "/* BITMAP \"arrow\" */"},
        {"Gr\xC3\xB6\xC3\x9F"
         "e",
         "Gr\xC3\xB6\xC3\x9F"
         "e"},
        {"\xE4\xB8\xAD", "\xE4\xB8\xAD"},
    };
#endif
    for (const TextLine& line : cases) {
        EXPECT_EQ(WrittenLine(line.text), std::string(line.expected) + "\r\n") << line.text;
    }
}
