#pragma once

#include <atomic>
#include <cstdint>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace kestrin::window {

struct FoundBitmap {
    std::string Name;  // as the folder lists it, without the folder
    std::uint64_t Size = 0;
};

// The entries of the folder whose names end in ".bmp" in any letter case,
// ordered by name byte by byte. Hidden entries and folders are included, with
// the size the system reports for the entry itself; symbolic links (and, on
// Windows, every entry with an attribute outside 0x1FF) are passed over. A
// folder that cannot be read yields nothing.
std::vector<FoundBitmap> FindBitmaps(const std::string& folder);

// The same search in two steps, so that the caller can go on meanwhile: the
// names first, then, with the caller's thread sharing the work, their sizes.
// With `beside`, a thread of its own starts on both at once.
class BitmapSearch {
  public:
    BitmapSearch(std::string folder, bool beside);
    ~BitmapSearch();
    BitmapSearch(const BitmapSearch&) = delete;
    BitmapSearch& operator=(const BitmapSearch&) = delete;

    // The names in the order of FindBitmaps. Among them may be some that
    // Finish() leaves out: a link that the listing could not tell apart, an
    // entry that vanished since.
    const std::vector<std::string>& Names();
    // Waits for the sizes, sharing the work. Names() and Sizes() then hold
    // what FindBitmaps gives, and LeftOut() where in the earlier Names() the
    // entries left out were.
    void Finish();
    const std::vector<std::uint64_t>& Sizes() const { return sizes_; }
    const std::vector<std::size_t>& LeftOut() const { return leftOut_; }
    // After Finish(): the names, which Names() then no longer holds.
    std::vector<std::string> TakeNames() { return std::move(names_); }
    // Finish(), then what FindBitmaps gives.
    std::vector<FoundBitmap> TakeFound();

  private:
    void List(const std::string& folder);
    void AskSizes();

    std::promise<void> namesPromise_;
    std::shared_future<void> namesReady_;
    void* directory_ = nullptr;  // the open folder, where the system has one
    std::vector<std::string> names_;
    std::vector<std::uint64_t> sizes_;
    std::vector<char> keep_;
    std::vector<std::size_t> leftOut_;
    std::atomic<std::size_t> nextChunk_{0};
    bool finished_ = false;
    std::thread worker_;
};

}  // namespace kestrin::window
