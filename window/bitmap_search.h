#pragma once

#include <cstdint>
#include <string>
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

}  // namespace kestrin::window
