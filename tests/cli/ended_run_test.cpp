// A run that ends by a signal, asked for (Ctrl-C in make, a CI job
// cancelled) or a crash, leaves no temporary file beside its target.

#ifndef _WIN32

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bitmap_builder.h"
#include "platform/native_file.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

std::set<std::string> Names(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.Path())) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class EndedRunTest : public ::testing::TestWithParam<int> {};

TEST_P(EndedRunTest, LeavesNoTemporaryFile) {
    const int signal = GetParam();
    if (KESTRIN_CHECKED_MEMORY && signal == SIGSEGV) {
        GTEST_SKIP() << "the sanitizers handle a crash themselves";
    }
    TempFolder folder;
    folder.Write("a.bmp", BuildBitmap(PatternBitmap(3, 2)));
    const std::set<std::string> inputs = {"a.bmp"};
    // The run log goes into a pipe that nobody reads: once it is full, the
    // run waits there, its output begun and far from finished.
    int log[2];
    ASSERT_EQ(::pipe(log), 0);
    std::vector<std::string> arguments = {KESTRIN_CONVERT, "-o", "out.h"};
    arguments.insert(arguments.end(), 4000, "a.bmp");
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (::chdir(folder.Path().c_str()) != 0 || ::dup2(log[1], 1) != 1 ||
            !::freopen("/dev/null", "w", stderr)) {
            ::_exit(127);
        }
        ::close(log[0]);
        ::execv(KESTRIN_CONVERT, argv.data());
        ::_exit(127);
    }
    ::close(log[1]);
    // Waits for the temporary file however long the machine takes to start
    // the program; a run that never makes one fails below.
    bool begun = false;
    for (int i = 0; i < 6000 && !begun; ++i) {
        begun = Names(folder).size() > inputs.size();
        if (!begun) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(log[0]);
    ASSERT_TRUE(begun) << "no temporary output appeared beside out.h";
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(Names(folder), inputs);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedRunTest,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(sigabbrev_np(info.param));
                         });

}  // namespace
}  // namespace kestrin::testing

#endif
