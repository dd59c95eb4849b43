#include "platform/same_file.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <optional>
#include <system_error>

namespace kestrin {

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

fs::path Resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        return path.lexically_normal();
    }
    fs::path resolved = fs::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : resolved;
}

// Who a path names on disk, when it names anything.
struct FileIdentity {
#ifdef _WIN32
    fs::path path;
    bool SameAs(const FileIdentity& other) const {
        std::error_code error;
        return fs::equivalent(path, other.path, error) && !error;
    }
#else
    dev_t device;
    ino_t inode;
    bool SameAs(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
#endif
};

std::optional<FileIdentity> IdentityOf(const std::string& utf8) {
#ifdef _WIN32
    fs::path path = PathOf(utf8);
    std::error_code error;
    if (!fs::exists(path, error)) {
        return std::nullopt;
    }
    return FileIdentity{path};
#else
    // One system call an input: a run may have tens of thousands of them.
    struct stat info {};
    if (::stat(utf8.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
#endif
}

}  // namespace

bool NamesOneOf(const std::string& outputPath, std::span<const std::string> inputPaths,
                const std::function<void()>& meanwhile) {
    const std::optional<FileIdentity> output = IdentityOf(outputPath);
    std::optional<fs::path> outputResolved;
    for (const std::string& input : inputPaths) {
        if (meanwhile) {
            meanwhile();
        }
        if (input.empty()) {
            continue;
        }
        const std::optional<FileIdentity> identity = IdentityOf(input);
        if (identity) {
            // An existing input is the output only when both name one file,
            // also through a link.
            if (output && identity->SameAs(*output)) {
                return true;
            }
            continue;
        }
        // An input that does not exist yet would be the output once it is
        // created: only the names can tell.
        if (!output) {
            if (!outputResolved) {
                outputResolved = Resolved(PathOf(outputPath));
            }
            if (Resolved(PathOf(input)) == *outputResolved) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace kestrin
