#include "bitmap_search.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <system_error>
#include <thread>
#endif

namespace kestrin::window {

namespace {

bool NamedLikeBitmap(const std::string& name) {
    static constexpr char kSuffix[] = ".bmp";
    constexpr std::size_t kLength = sizeof(kSuffix) - 1;
    if (name.size() < kLength) {
        return false;
    }
    for (std::size_t i = 0; i < kLength; ++i) {
        char c = name[name.size() - kLength + i];
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
        if (c != kSuffix[i]) {
            return false;
        }
    }
    return true;
}

#ifdef _WIN32

std::wstring Wide(const std::string& text) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                        length);
    return wide;
}

std::string Utf8(const wchar_t* wide) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length > 0 ? length - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), length, nullptr, nullptr);
    return text;
}

std::vector<FoundBitmap> ListFolder(const std::string& folder) {
    constexpr DWORD kAcceptedAttributes = 0x1FF;
    std::vector<FoundBitmap> found;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW(Wide(folder + "\\*.bmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) {
        return found;
    }
    do {
        if ((entry.dwFileAttributes & kAcceptedAttributes) != entry.dwFileAttributes) {
            continue;
        }
        std::string name = Utf8(entry.cFileName);
        // The system also matches short names; only the long name counts.
        if (NamedLikeBitmap(name)) {
            const std::uint64_t size =
                (static_cast<std::uint64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
            found.push_back({std::move(name), size});
        }
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return found;
}

#else

// Asks the size of every name in `entries` of the open folder; an entry that
// is a link, or that vanished since the listing, is marked to be passed over.
// The calls take a few microseconds each and thousands of bitmaps are not
// rare, so a second thread shares them where the machine has a second core.
void AskSizes(int directoryFd, std::vector<FoundBitmap>& entries, std::vector<char>& keep) {
    constexpr std::size_t kChunk = 256;
    std::atomic<std::size_t> nextChunk{0};
    auto work = [&] {
        for (std::size_t from; (from = nextChunk.fetch_add(kChunk)) < entries.size();) {
            const std::size_t to = std::min(from + kChunk, entries.size());
            for (std::size_t i = from; i < to; ++i) {
                struct stat status;
                const bool asked = ::fstatat(directoryFd, entries[i].Name.c_str(), &status,
                                             AT_SYMLINK_NOFOLLOW) == 0;
                keep[i] = asked && !S_ISLNK(status.st_mode);
                entries[i].Size = asked ? static_cast<std::uint64_t>(status.st_size) : 0;
            }
        }
    };
    std::thread helper;
    if (entries.size() > 2 * kChunk && std::thread::hardware_concurrency() > 1) {
        try {
            helper = std::thread(work);
        } catch (const std::system_error&) {
            // No thread to be had: this one does it all.
        }
    }
    work();
    if (helper.joinable()) {
        helper.join();
    }
}

std::vector<FoundBitmap> ListFolder(const std::string& folder) {
    std::vector<FoundBitmap> found;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return found;
    }
    while (const dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // The listing already tells a link apart on most file systems.
        if (entry->d_type == DT_LNK || !NamedLikeBitmap(name)) {
            continue;
        }
        found.push_back({std::move(name), 0});
    }
    // The sizes are asked of the open folder, so the folder's own path is not
    // looked up again for every entry.
    std::vector<char> keep(found.size());
    AskSizes(::dirfd(directory), found, keep);
    ::closedir(directory);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (keep[i]) {
            if (kept != i) {
                found[kept] = std::move(found[i]);
            }
            ++kept;
        }
    }
    found.resize(kept);
    return found;
}

#endif

}  // namespace

std::vector<FoundBitmap> FindBitmaps(const std::string& folder) {
    std::vector<FoundBitmap> found = ListFolder(folder);
    // std::string compares its characters as unsigned bytes.
    std::sort(found.begin(), found.end(),
              [](const FoundBitmap& a, const FoundBitmap& b) { return a.Name < b.Name; });
    return found;
}

}  // namespace kestrin::window
