#include "bitmap_search.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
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

std::vector<FoundBitmap> ListFolder(const std::string& folder) {
    std::vector<FoundBitmap> found;
    DIR* directory = ::opendir(folder.c_str());
    if (directory == nullptr) {
        return found;
    }
    const int directoryFd = ::dirfd(directory);
    while (const dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // The listing already tells a link apart on most file systems.
        if (entry->d_type == DT_LNK || !NamedLikeBitmap(name)) {
            continue;
        }
        // The size is asked of the open folder, so the folder's own path is
        // not looked up again for every entry.
        struct stat status;
        // An entry that vanished since the listing is passed over like a link.
        if (::fstatat(directoryFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
            S_ISLNK(status.st_mode)) {
            continue;
        }
        found.push_back({std::move(name), static_cast<std::uint64_t>(status.st_size)});
    }
    ::closedir(directory);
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
