#pragma once

#include <string>

namespace kestrin::window {

// The separator the program puts between a folder and a name.
#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// The folder of the executable and whether its path named one. Without a
// separator in the path the folder is the current directory.
struct ProgramFolder {
    std::string Dir;
    bool FromExecutablePath = false;
};

ProgramFolder ProgramFolderOf(const std::string& executablePath);

// The folder a ProgramDir stands for. The root folder's ProgramDir is empty
// (the text before the separator of "/program"), which as a path would name
// nothing at all.
std::string FolderPath(const std::string& programDir);

// Makes the folder the process's current directory; throws kestrin::IoError
// with the system's code mapped onto the file layer's codes.
void ChangeDirectory(const std::string& programDir);

// The process's current directory, empty when it cannot be read.
std::string CurrentDirectory();

// Whether the program folder lies in an installed layout: the desktop entry
// that an install puts under share/ beside the folder. A portable copy of the
// program has none, whatever its prefix.
bool IsInstalledProgramDir(const std::string& programDir);

// What a path named on the command line or dropped onto the window opens: the
// folder to search (as a ProgramDir, without a trailing separator) and, when
// the path is not a folder, the full path of the file to select in it. A
// relative path is taken from the current directory.
struct OpenedPath {
    std::string Dir;
    std::string File;
};

OpenedPath OpenedPathOf(const std::string& path);

}  // namespace kestrin::window
