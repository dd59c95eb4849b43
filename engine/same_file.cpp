#include "same_file.h"

#include <filesystem>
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

}  // namespace

bool NamesOneOf(const std::string& outputPath, std::span<const std::string> inputPaths) {
    const fs::path output = PathOf(outputPath);
    std::error_code error;
    const fs::file_status outputStatus = fs::status(output, error);
    const bool outputExists = !error && fs::exists(outputStatus);
    fs::path outputResolved;
    for (const std::string& input : inputPaths) {
        if (input.empty()) {
            continue;
        }
        const fs::path inputPath = PathOf(input);
        // An existing output can only be an existing input, and the file
        // system knows best whether two names lead to one file.
        if (outputExists) {
            if (fs::equivalent(output, inputPath, error) && !error) {
                return true;
            }
            continue;
        }
        // An output still to be created would become an input that does not
        // exist yet: only the names can tell.
        if (fs::exists(inputPath, error)) {
            continue;
        }
        if (outputResolved.empty()) {
            outputResolved = Resolved(output);
        }
        if (Resolved(inputPath) == outputResolved) {
            return true;
        }
    }
    return false;
}

}  // namespace kestrin
