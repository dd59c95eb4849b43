// The worked examples converted by kestrin-convert as a process, with the
// inputs named the ways a user of each platform names them, compared with the
// expected files byte for byte.

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "bitmap_builder.h"
#include "convert_process.h"
#include "state/pixel_encoding.h"
#include "temp_folder.h"
#include "worked_examples.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

struct GoldenCase {
    const char* what;
    std::vector<std::string> options;
    std::vector<std::string> inputs;  // in the folder "pics"
    std::string output;               // in the folder "pics"
    std::string golden;
};

const GoldenCase kGoldenCases[] = {
    {"arrow, colour header", {}, {"arrow.bmp"}, "arrow.h", "arrow_color.h.expected"},
    {"arrow, colour binary", {"-b"}, {"arrow.bmp"}, "arrow.dat", "arrow_color.dat.expected"},
    {"f1 and f2, grey header", {"-m"}, {"f1.bmp", "f2.bmp"}, "f1.h", "f1_f2_mono.h.expected"},
    {"f1 and f2, grey binary",
     {"-m", "-b"},
     {"f1.bmp", "f2.bmp"},
     "f1.dat",
     "f1_f2_mono.dat.expected"},
};

// How the inputs are named on the command line, run from the test's folder.
struct PathForm {
    const char* what;
    std::string (*name)(const TempFolder& folder, const std::string& file);
};

#ifdef _WIN32
// The folder as drive Z: shows it when the tests run under Wine, which maps
// that drive to the build machine's root; empty on Windows itself.
std::string OnWineDriveZ(const fs::path& folder) {
    using UnixName = char* (*)(const wchar_t*);
    FARPROC found = ::GetProcAddress(::GetModuleHandleW(L"kernel32"), "wine_get_unix_file_name");
    if (found == nullptr) {
        return {};
    }
    auto toUnix = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(found));
    char* unixName = toUnix(folder.wstring().c_str());
    if (unixName == nullptr) {
        return {};
    }
    std::string path = std::string("Z:") + unixName;
    ::HeapFree(::GetProcessHeap(), 0, unixName);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

const PathForm kPathForms[] = {
    {"drive letter and backslashes",
     [](const TempFolder& f, const std::string& file) {
         std::string path = (f.Path() / "pics").string() + "\\" + file;
         EXPECT_EQ(path.substr(1, 2), ":\\") << path;
         return path;
     }},
    {"drive letter and slashes",
     [](const TempFolder& f, const std::string& file) {
         return (f.Path() / "pics").generic_string() + "/" + file;
     }},
    {"relative, backslashes",
     [](const TempFolder&, const std::string& file) { return "pics\\" + file; }},
    {"relative, slashes",
     [](const TempFolder&, const std::string& file) { return "pics/" + file; }},
    {"Wine's drive Z: and backslashes",
     [](const TempFolder& f, const std::string& file) {
         std::string folder = OnWineDriveZ(f.Path() / "pics");
         return folder.empty() ? folder : folder + "\\" + file;
     }},
};
#else
const PathForm kPathForms[] = {
    {"absolute", [](const TempFolder& f, const std::string& file) { return f / ("pics/" + file); }},
    {"relative", [](const TempFolder&, const std::string& file) { return "pics/" + file; }},
};
#endif

// SOURCE_DATE_EPOCH fixes the headers' CREATED line at the moment of the
// expected files, 2024-05-07 09:41:27 UTC, in the C locale's form, which the
// Windows test set-up gives the regional settings as well.
const ProcessInput kMomentOfTheExpectedFiles = {{{"SOURCE_DATE_EPOCH", "1715074887"}}, "", ""};

TEST(KestrinConvert, WorkedExamplesMatchTheExpectedFilesByteForByte) {
    for (const PathForm& form : kPathForms) {
        for (const GoldenCase& c : kGoldenCases) {
            SCOPED_TRACE(std::string(form.what) + ": " + c.what);
            TempFolder folder;
            if (form.name(folder, c.output).empty()) {
                continue;  // a form this system does not have
            }
            fs::create_directory(folder.Path() / "pics");
            folder.Write("pics/arrow.bmp", BuildBitmap(Arrow()));
            folder.Write("pics/f1.bmp",
                         BuildBitmap(GreyBitmap({0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80,
                                                 0x90, 0xA0, 0xB0, 0xC0})));
            folder.Write("pics/f2.bmp", BuildBitmap(GreyBitmap(std::vector<int>(12, 0xFF))));
            std::vector<std::string> arguments = c.options;
            for (const std::string& input : c.inputs) {
                arguments.push_back(form.name(folder, input));
            }
            Outcome outcome = RunConvert(folder, arguments, kMomentOfTheExpectedFiles);
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_NE(outcome.out.find("Output file:" + form.name(folder, c.output) + "\n"),
                      std::string::npos)
                << outcome.out;
            EXPECT_EQ(ReadFile((folder.Path() / "pics" / c.output).string()), Golden(c.golden));
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
