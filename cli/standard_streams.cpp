/*
 * Moves whole files between the standard streams and named files in 64 KB blocks, with both ends
 * in binary. Input errors are thrown, while output errors only stop the copying and stay recorded
 * in stdout. Paths are UTF-8 strings throughout and become filesystem paths through PathOf.
 */
#include "standard_streams.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/io_error.h"
#include "platform/output_naming.h"

namespace kestrin::cli {

namespace {

namespace fs = std::filesystem;

// The char8_t string tells the path that its bytes are UTF-8; a plain string would be read in the
// ANSI code page on Windows.
fs::path PathOf(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Pictures are bytes: no text mode may turn CR LF or Ctrl+Z into anything else.
void BinaryMode(std::FILE* stream) {
#ifdef _WIN32
    _setmode(_fileno(stream), _O_BINARY);
#else
    (void)stream;
#endif
}

}  // namespace

std::string TemporaryFolder() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error || folder.empty()) {
        return {};
    }
    const std::u8string utf8 = folder.u8string();
    std::string text(utf8.begin(), utf8.end());
    if (LastSeparator(text) + 1 != text.size()) {
        text += '/';
    }
    return text;
}

void CopyStandardInputTo(const std::string& path, const std::string& shownAs) {
    BinaryMode(stdin);
    std::ofstream file(PathOf(path), std::ios::binary | std::ios::trunc);
    char buffer[64 * 1024];
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, stdin);
        if (got > 0) {
            file.write(buffer, static_cast<std::streamsize>(got));
        }
        // A short block means the end or an error; ferror below tells which.
        if (got < sizeof buffer) {
            break;
        }
    }
    if (std::ferror(stdin)) {
        throw IoError::FromErrno(errno != 0 ? errno : EIO, shownAs);
    }
    // Closing flushes the last bytes. The stream keeps an earlier failure, of opening or writing,
    // so one test here covers them all.
    file.close();
    if (!file) {
        throw IoError(io_code::kDiskFull, path);
    }
}

void CopyToStandardOutput(const std::string& path) {
    BinaryMode(stdout);
    std::ifstream file(PathOf(path), std::ios::binary);
    char buffer[64 * 1024];
    while (file) {
        file.read(buffer, sizeof buffer);
        // The last block is usually short and sets the fail state, yet its bytes still count and
        // must be written before the loop ends.
        const auto got = static_cast<std::size_t>(file.gcount());
        // The first failure's reason is the one to tell: no write after it.
        if (std::fwrite(buffer, 1, got, stdout) != got) {
            return;
        }
    }
}

}  // namespace kestrin::cli
