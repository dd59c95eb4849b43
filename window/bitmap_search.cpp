#include "bitmap_search.h"

#include <algorithm>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#endif

#include <system_error>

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

// The folder's entries named like bitmaps; none when it could not be opened.
void ListNames(DIR* directory, std::vector<std::string>& names) {
    if (directory == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(directory)) {
        std::string name = entry->d_name;
        // The listing already tells a link apart on most file systems.
        if (entry->d_type == DT_LNK || !NamedLikeBitmap(name)) {
            continue;
        }
        names.push_back(std::move(name));
    }
}

#endif

}  // namespace

std::vector<FoundBitmap> FindBitmaps(const std::string& folder) {
    BitmapSearch search(folder, /*beside=*/false);
    return search.TakeFound();
}

BitmapSearch::BitmapSearch(std::string folder, bool beside)
    : namesReady_(namesPromise_.get_future()) {
    if (beside) {
        try {
            worker_ = std::thread([this, folder] {
                List(folder);
                AskSizes();
            });
            return;
        } catch (const std::system_error&) {
            // No thread to be had: the listing is done here and now.
        }
    }
    List(folder);
}

BitmapSearch::~BitmapSearch() {
    if (worker_.joinable()) {
        worker_.join();
    }
#ifndef _WIN32
    if (directory_ != nullptr) {
        ::closedir(static_cast<DIR*>(directory_));
    }
#endif
}

const std::vector<std::string>& BitmapSearch::Names() {
    namesReady_.wait();
    return names_;
}

void BitmapSearch::Finish() {
    if (finished_) {
        return;
    }
    namesReady_.get();  // raises what the listing met
    // This thread shares in asking the sizes, then waits for the other.
    AskSizes();
    if (worker_.joinable()) {
        worker_.join();
    }
    finished_ = true;
    // In place: a copy of thousands of entries costs more than the search's
    // own bookkeeping.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (!keep_[i]) {
            leftOut_.push_back(i);
            continue;
        }
        if (kept != i) {
            names_[kept] = std::move(names_[i]);
            sizes_[kept] = sizes_[i];
        }
        ++kept;
    }
    names_.resize(kept);
    sizes_.resize(kept);
    keep_.clear();
}

std::vector<FoundBitmap> BitmapSearch::TakeFound() {
    Finish();
    std::vector<FoundBitmap> found;
    found.reserve(names_.size());
    for (std::size_t i = 0; i < names_.size(); ++i) {
        found.push_back({std::move(names_[i]), sizes_[i]});
    }
    names_.clear();
    return found;
}

void BitmapSearch::List(const std::string& folder) {
    try {
#ifdef _WIN32
        std::vector<FoundBitmap> listed = ListFolder(folder);
        std::sort(listed.begin(), listed.end(),
                  [](const FoundBitmap& a, const FoundBitmap& b) { return a.Name < b.Name; });
        for (FoundBitmap& entry : listed) {
            names_.push_back(std::move(entry.Name));
            sizes_.push_back(entry.Size);
        }
        keep_.assign(names_.size(), 1);
#else
        DIR* directory = ::opendir(folder.c_str());
        directory_ = directory;
        ListNames(directory, names_);
        // std::string compares its characters as unsigned bytes.
        std::sort(names_.begin(), names_.end());
        sizes_.assign(names_.size(), 0);
        keep_.assign(names_.size(), 0);
#endif
        namesPromise_.set_value();
    } catch (...) {
        // Out of memory, say: whoever waits gets the error.
        names_.clear();
        namesPromise_.set_exception(std::current_exception());
    }
}

void BitmapSearch::AskSizes() {
#ifndef _WIN32
    // A few microseconds each; taken a chunk at a time by whichever thread
    // is free. Asked of the open folder, so that its own path is not looked
    // up again for every entry; an entry that is a link, or that vanished
    // since the listing, is left out.
    if (directory_ == nullptr) {
        return;
    }
    const int folder = ::dirfd(static_cast<DIR*>(directory_));
    constexpr std::size_t kChunk = 128;
    for (std::size_t from; (from = nextChunk_.fetch_add(kChunk)) < names_.size();) {
        const std::size_t to = std::min(from + kChunk, names_.size());
        for (std::size_t i = from; i < to; ++i) {
            struct stat status;
            const bool asked =
                ::fstatat(folder, names_[i].c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
            keep_[i] = asked && !S_ISLNK(status.st_mode);
            sizes_[i] = asked ? static_cast<std::uint64_t>(status.st_size) : 0;
        }
    }
#endif
}

}  // namespace kestrin::window
