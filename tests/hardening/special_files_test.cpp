// Paths that name something other than a regular file, as inputs and as the
// output: each is refused the way an unopenable file is, and nothing waits on it.

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs conversions over FIFOs, named pipes, folders and devices, and compares the log, the output
// bytes and the folder's entries with what regular files alone would give. The parameterized test
// takes its special path from a per-platform table and puts it between two good inputs; the later
// tests put a FIFO first, put FIFOs at the output paths, or pass the paths to the command-line
// program. The 1 x 1 bitmap adds exactly three bytes per conversion, so the output's length shows
// which inputs were converted. On Windows the pipe's server is a global that has to live until the
// run under test is over.
extern char** environ;
#endif

#include "convert_process.h"
#include "hardening_fixture.h"

namespace kestrin::testing {
namespace {

// A plain function pointer is enough because the lambdas in the tables capture nothing. The call
// is made in the test body, when the fixture's folder exists, not when the table is built.
struct SpecialInput {
    const char* name;
    // Makes the special file in the folder, or names one outside it.
    std::string (*make)(const TempFolder& folder);
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the struct's
// raw bytes.
void PrintTo(const SpecialInput& c, std::ostream* out) {
    *out << c.name;
}

#ifdef _WIN32
// The Windows kin of a FIFO: a named pipe with a server and no client yet.
// It lives under \\.\pipe\, not in the folder.
class NamedPipe {
  public:
    // The pipe's name exists only while a server handle is open, so the object must outlive every
    // run that uses the path. The wide name here and the narrow one in Path() have to stay the
    // same.
    NamedPipe()
        : server_(::CreateNamedPipeW(LR"(\\.\pipe\kestrin-test-pipe.bmp)", PIPE_ACCESS_DUPLEX,
                                     PIPE_TYPE_BYTE | PIPE_WAIT, 4, 512, 512, 0, nullptr)) {
        EXPECT_NE(server_, INVALID_HANDLE_VALUE);
    }
    ~NamedPipe() { ::CloseHandle(server_); }
    // A copy would close the same handle a second time.
    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;
    static std::string Path() { return R"(\\.\pipe\kestrin-test-pipe.bmp)"; }

  private:
    HANDLE server_;
};

// MakePipe can return only a path, so the server is kept here. Each test that may have made a pipe
// resets it when its run is over.
std::optional<NamedPipe> pipeOfTheTest;

std::string MakePipe(const TempFolder&) {
    pipeOfTheTest.emplace();
    return NamedPipe::Path();
}
#else
// The name is fixed and mkfifo fails on an existing path, so a test that wants two FIFOs must
// rename the first before asking for the second.
std::string MakeFifo(const TempFolder& folder) {
    std::string path = folder / "pipe.bmp";
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
}
#endif

std::string MakeFolder(const TempFolder& folder) {
    std::string path = folder / "folder.bmp";
    std::filesystem::create_directory(path);
    return path;
}

#ifdef _WIN32
const SpecialInput kSpecialInputs[] = {
    {"NamedPipe", MakePipe},
    {"Folder", MakeFolder},
    {"Nul", [](const TempFolder&) { return std::string("NUL"); }},
    {"NulDevicePath", [](const TempFolder&) { return std::string(R"(\\.\NUL)"); }},
};
#else
// /dev/null ends at once, while /dev/zero never ends: code that read it up to the end of the file
// would hang.
const SpecialInput kSpecialInputs[] = {
    {"Fifo", MakeFifo},
    {"Folder", MakeFolder},
    {"DevNull", [](const TempFolder&) { return std::string("/dev/null"); }},
    {"DevZero", [](const TempFolder&) { return std::string("/dev/zero"); }},
};
#endif

class SpecialInputTest : public HardeningTest,
                         public ::testing::WithParamInterface<SpecialInput> {};

TEST_P(SpecialInputTest, IsRefusedAsEmptyAndTheRunGoesOn) {
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    const std::string special = GetParam().make(folder);
    // Taken after make(), so a FIFO or folder made for the test is already counted and only the
    // output may be new.
    const auto entriesBefore = Entries(folder.Path());

    Result result = Run({good, special, good}, false, true);

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log, Joined({Frame(good, "Output file:" + folder / "good.dat"),
                                  Converted(1, 1),
                                  Frame(special, kAppended),
                                  {kEmptyBox},
                                  Frame(good, kAppended),
                                  Converted(1, 1),
                                  {"Files closed"}}));
    // Three bytes from each good input, and none from the special one between them.
    EXPECT_EQ(ReadFile(folder / "good.dat"), Bytes({0x12, 0x34, 0x56, 0x12, 0x34, 0x56}));
    // Entries() returns sorted names, so the added one has to be sorted in: good.bmp, pipe.bmp,
    // good.dat becomes good.bmp, good.dat, pipe.bmp.
    auto entriesAfter = entriesBefore;
    entriesAfter.push_back("good.dat");
    std::sort(entriesAfter.begin(), entriesAfter.end());
    EXPECT_EQ(Entries(folder.Path()), entriesAfter);
#ifdef _WIN32
    // Closes the server before TearDown compares the open handles with the count from SetUp.
    pipeOfTheTest.reset();
#endif
}

INSTANTIATE_TEST_SUITE_P(Inputs, SpecialInputTest, ::testing::ValuesIn(kSpecialInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// As the first input the special file still names the output, which is made
// beside it and holds what the other inputs give.
TEST_F(HardeningTest, FifoAsFirstInputNamesTheOutputAndIsRefused) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a FIFO beside the other inputs; a named pipe on Windows lives under "
                    "\\\\.\\pipe\\, where no output can be made";
#else
    const std::string fifo = MakeFifo(folder);
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));

    Result result = Run({fifo, good}, true, true);

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log, Joined({Frame(fifo, "Output file:" + folder / "pipe.h"),
                                  {kEmptyBox},
                                  Frame(good, kAppended),
                                  Converted(1, 1),
                                  {"Files closed"}}));
    // The prolog counts the inputs given, 2, though only one gives a bitmap. The row size 3 is one
    // pixel of three bytes, and the array is opened by the second input.
    EXPECT_EQ(ReadFile(folder / "pipe.h"),
              Lines({"/* HEADERFILE CONTAINING 2 BITMAPS */", "/* CREATED :  05/07/24 09:41:27 */",
                     " ", "const PROGMEM byte bitmaps[][3] = {", "/* BITMAP \"good\" */",
                     "/* SIZE : X=1 Y=1 PIXEL */", "/* FORMAT = RGB888 Color */", "{",
                     "0x12,0x34,0x56", "} };"}));
#endif
}

// A FIFO where the output belongs, with nobody reading it: the creation fails
// at once instead of waiting for a reader.
TEST_F(HardeningTest, FifoAsOutputFailsTheCreationWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "no FIFO can stand at a file's path on Windows; a folder there is tested "
                    "instead";
#else
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    // Two FIFOs are needed because the binary run writes good.dat and the header run good.h.
    MakeFifo(folder);
    std::filesystem::rename(folder / "pipe.bmp", folder / "good.dat");
    std::filesystem::rename(MakeFifo(folder), folder / "good.h");

    ExpectBothOutputsRefused(good);

    EXPECT_EQ(Entries(folder.Path()), (std::vector<std::string>{"good.bmp", "good.dat", "good.h"}));
    // Entries() does not mark a FIFO, so the names alone would not show that one had been replaced
    // by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "good.dat"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder / "good.h"));

    // With the FIFO gone the next run writes its file.
    std::filesystem::remove(folder / "good.dat");
    // The FIFO at good.h stays, as a binary run writes only the .dat file.
    ExpectTheNextRunWritesIt(good);
#endif
}

// The command line meets the same paths as arguments: no hang, one line per
// refused input on stderr naming it, exit status 1 (and, with -k, the output
// of the good inputs).
#ifdef _WIN32
TEST_F(HardeningTest, CommandLineRefusesSpecialInputs) {
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    const std::string pipe = MakePipe(folder);
    const std::string folderInput = MakeFolder(folder);

    Outcome outcome = RunProgram(KESTRIN_CONVERT, folder,
                                 {"-q", "-k", "-b", good, pipe, "NUL", folderInput, good});
    // The program has ended by now; closing the server earlier would have removed the path it was
    // given.
    pipeOfTheTest.reset();

    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "kestrin-convert: " + pipe + ": not a regular file\n" +
                               "kestrin-convert: NUL: not a regular file\n" +
                               "kestrin-convert: " + folderInput + ": Is a directory\n");
    EXPECT_EQ(ReadFile(folder / "good.dat"), Bytes({0x12, 0x34, 0x56, 0x12, 0x34, 0x56}));
}
#else
TEST_F(HardeningTest, CommandLineRefusesSpecialInputs) {
    const std::string good = folder.Write("good.bmp", BuildBitmap(OnePixel()));
    const std::string fifo = MakeFifo(folder);
    const std::string folderInput = MakeFolder(folder);
    const std::string out = folder / "stdout.txt";
    const std::string err = folder / "stderr.txt";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With standard input at /dev/null the child cannot wait for a terminal, and files for its
    // output need no reader while it runs.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args = {KESTRIN_CONVERT, "-q",        "-k", "-b", good, fifo,
                                     "/dev/zero",     folderInput, good};
    // The pointers lead into the strings of args, which must not change or grow until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // posix_spawn returns the error number itself. The test has to stop on failure, since child
    // would not name a process to wait for.
    ASSERT_EQ(posix_spawn(&child, KESTRIN_CONVERT, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    // Waiting first makes sure that both output files are complete when they are read.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    // The exit status has a meaning only after a normal exit; a child killed by a signal fails
    // here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadFile(out), "");
    EXPECT_EQ(ReadFile(err), "kestrin-convert: " + fifo +
                                 ": not a regular file\n"
                                 "kestrin-convert: /dev/zero: not a regular file\n"
                                 "kestrin-convert: " +
                                 folderInput + ": Is a directory\n");
    EXPECT_EQ(ReadFile(folder / "good.dat"), Bytes({0x12, 0x34, 0x56, 0x12, 0x34, 0x56}));
}
#endif

}  // namespace
}  // namespace kestrin::testing
