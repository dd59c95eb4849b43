#include "atomic_output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/io_error.h"
#include "platform/output_naming.h"

namespace kestrin::cli {

namespace {

// Long enough to tell whose file it is, short enough that a long target name
// still leaves room for the name of its temporary file.
constexpr std::size_t kNameCharactersKept = 64;

// The temporary file of the run, for a signal handler: an interrupted build
// (make on Ctrl-C, a CI job cancelled) must not leave it behind.
volatile std::sig_atomic_t gTemporaryShown = 0;
char gTemporaryPath[PATH_MAX];

extern "C" void RemoveTemporaryAndEnd(int signal) {
    if (gTemporaryShown != 0) {
        ::unlink(gTemporaryPath);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Registers the handler for the signals that end a build, unless the caller
// chose to ignore one (nohup, say), and for a crash, unless something else
// (a sanitizer, a debugger's helper) already handles it: the program then
// ends as it would have, with its core, but leaves no temporary file.
void HandleEndingSignals() {
    static bool handled = false;
    if (handled) {
        return;
    }
    handled = true;
    for (int signal :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
        const bool crash =
            signal != SIGINT && signal != SIGTERM && signal != SIGHUP && signal != SIGQUIT;
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_IGN &&
            (!crash || ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL))) {
            struct sigaction action {};
            action.sa_handler = RemoveTemporaryAndEnd;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
    }
}

void ShowTemporaryToSignals(const std::string& path) {
    if (path.size() < sizeof gTemporaryPath) {
        std::memcpy(gTemporaryPath, path.c_str(), path.size() + 1);
        gTemporaryShown = 1;
    }
}

std::string ResolvedPath(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) != nullptr) {
        return resolved;
    }
    return path;
}

}  // namespace

std::string AtomicOutput::CreationPathFor(const std::string& target) {
    Discard();
    target_ = target;
    destination_ = target;
    targetExisted_ = false;

    struct stat info {};
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return target;
        }
        targetExisted_ = true;
        targetMode_ = info.st_mode & 07777;
        // A link stays a link: the file it points to is the one replaced.
        destination_ = ResolvedPath(target);
    } else if (errno != ENOENT) {
        // A name that cannot be looked up (too long, a file where a folder
        // should be) cannot be created either: the creation at the target
        // fails, and for the same reason.
        return target;
    }

    const std::size_t separator = LastSeparator(destination_);
    const std::string folder =
        separator == std::string::npos ? std::string() : destination_.substr(0, separator + 1);
    const std::string name =
        separator == std::string::npos ? destination_ : destination_.substr(separator + 1);
    std::string pattern = folder + "." + name.substr(0, kNameCharactersKept) + ".tmp-XXXXXX";
    std::vector<char> path(pattern.begin(), pattern.end());
    path.push_back('\0');
    HandleEndingSignals();
    int fd = ::mkstemp(path.data());
    if (fd < 0) {
        creationError_ = errno;
        return errno == ENAMETOOLONG ? target : std::string();
    }
    ::close(fd);
    temporary_ = path.data();
    ShowTemporaryToSignals(temporary_);
    return temporary_;
}

void AtomicOutput::Commit() {
    if (temporary_.empty()) {
        return;
    }
    mode_t mode = targetMode_;
    if (!targetExisted_) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    if (::chmod(temporary_.c_str(), mode) != 0 ||
        ::rename(temporary_.c_str(), destination_.c_str()) != 0) {
        const int error = errno;
        Discard();
        throw IoError::FromErrno(error, target_);
    }
    gTemporaryShown = 0;
    temporary_.clear();
}

void AtomicOutput::Discard() noexcept {
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        gTemporaryShown = 0;
        temporary_.clear();
    }
}

}  // namespace kestrin::cli
