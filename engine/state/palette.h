#pragma once

#include <array>
#include <cstdint>

namespace kestrin {

// One colour of a palette, straight (not premultiplied) so that a writer can
// store it as a format wants it: as it is, premultiplied, or without alpha.
struct PaletteEntry {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    std::uint8_t A = 0;

    friend bool operator==(const PaletteEntry&, const PaletteEntry&) = default;
};

// At most 256 colours; the entries from Size on stay 0, which is what the
// writers store for unused entries.
struct Palette {
    std::array<PaletteEntry, 256> Entries{};
    int Size = 0;
    // Every pixel of the picture it was chosen for is one of its colours, so
    // indexing is a look-up and dithering has no error to spread.
    bool Exact = false;
};

}  // namespace kestrin
