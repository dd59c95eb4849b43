// A run that ends by a signal, asked for (Ctrl-C in make, a CI job
// cancelled) or a crash, leaves no temporary file beside its target.

#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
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
    // Waits until the log fills its pipe, however long the machine takes:
    // the run then waits on its next line, long after it made and named its
    // temporary file. A run that ended first fails below.
    // A write that finds less room than it needs waits whole.
    const int room = ::fcntl(log[0], F_GETPIPE_SZ) - PIPE_BUF;
    int waiting = 0;
    for (int i = 0; i < 60000 && waiting < room; ++i) {
        if (::ioctl(log[0], FIONREAD, &waiting) != 0 || ::waitpid(child, nullptr, WNOHANG) != 0) {
            break;
        }
        if (waiting < room) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    const bool begun = waiting >= room && Names(folder).size() > inputs.size();
    ASSERT_EQ(::kill(child, signal), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(log[0]);
    ASSERT_TRUE(begun) << "the run ended, or never filled its log with its output begun";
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
