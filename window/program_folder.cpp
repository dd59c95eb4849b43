/*
 * Works out which folder the program or an opened path belongs to, and makes a folder current.
 * Paths travel as UTF-8 strings and become filesystem paths just for the system calls. A folder
 * string has no trailing separator, so the root is empty on systems with "/" paths and goes
 * through FolderPath before use.
 */
#include "program_folder.h"

#include <filesystem>
#include <system_error>

#include "platform/io_error.h"
#include "platform/output_naming.h"

namespace kestrin::window {

namespace {

std::filesystem::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    // The u8string marks the bytes as UTF-8; plain chars would be read in the system's code page.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
#else
    return std::filesystem::path(text);
#endif
}

std::string Utf8FromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
#else
    return path.string();
#endif
}

}  // namespace

ProgramFolder ProgramFolderOf(const std::string& executablePath) {
    const std::size_t separator = kestrin::LastSeparator(executablePath);
    if (separator == std::string::npos) {
        return {CurrentDirectory(), false};
    }
    return {executablePath.substr(0, separator), true};
}

std::string FolderPath(const std::string& programDir) {
    return programDir.empty() ? std::string(1, kPathSeparator) : programDir;
}

void ChangeDirectory(const std::string& programDir) {
    std::error_code failure;
    // The error_code overload does not throw filesystem_error, so the failure can be reported as
    // an IoError below.
    std::filesystem::current_path(PathFromUtf8(FolderPath(programDir)), failure);
    if (failure) {
#ifdef _WIN32
        // Already the system's own code, which the error table is written for.
        throw kestrin::IoError(failure.value());
#else
        throw kestrin::IoError(kestrin::IoCodeFromErrno(failure.value()));
#endif
    }
}

std::string CurrentDirectory() {
    std::error_code failure;
    const std::filesystem::path here = std::filesystem::current_path(failure);
    return failure ? std::string() : Utf8FromPath(here);
}

bool IsInstalledProgramDir(const std::string& programDir) {
    std::error_code failure;
    const std::filesystem::path entry = PathFromUtf8(FolderPath(programDir)) / ".." / "share" /
                                        "applications" / "kestrin-media-converter.desktop";
    // An error while looking counts as not installed.
    return std::filesystem::is_regular_file(entry, failure);
}

OpenedPath OpenedPathOf(const std::string& path) {
    std::error_code failure;
    std::filesystem::path full = std::filesystem::absolute(PathFromUtf8(path), failure);
    if (failure) {
        full = PathFromUtf8(path);
    }
    // Resolves "." and ".." by text alone, without following links: "/a/b/../c/" becomes "/a/c/".
    full = full.lexically_normal();
    if (!full.has_filename()) {
        // "folder/" names the folder itself.
        full = full.parent_path();
    }
    // make_preferred changes full itself, so the checks below see the same separators as text.
    const std::string text = Utf8FromPath(full.make_preferred());
    // A path that does not exist is no directory either, so it is returned as a file in its parent
    // folder.
    if (!std::filesystem::is_directory(full, failure)) {
        return {ProgramFolderOf(text).Dir, text};
    }
    // The root folder's ProgramDir is the text before its separator.
    return {full == full.root_path() ? text.substr(0, kestrin::LastSeparator(text)) : text,
            std::string()};
}

}  // namespace kestrin::window
