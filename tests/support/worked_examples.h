#pragma once

// The bitmaps of the expected files in tests/data, and the way to read them.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "state/pixel_encoding.h"
#include "temp_folder.h"

namespace kestrin::testing {

inline std::string Golden(const std::string& name) {
    return ReadFile(std::string(KESTRIN_TEST_DATA) + "/" + name);
}

// The 2 x 2 arrow: the file's first row (the picture's bottom) is blue, white.
inline BitmapLayout Arrow() {
    BitmapLayout layout;
    layout.widthField = 2;
    layout.heightField = 2;
    layout.pixels = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    return layout;
}

// A 3 x 4 bitmap of grey pixels whose grey values are the given ones.
inline BitmapLayout GreyBitmap(const std::vector<int>& greys) {
    BitmapLayout layout;
    layout.widthField = 3;
    layout.heightField = 4;
    for (int grey : greys) {
        int level = 0;
        while (level < 256 &&
               static_cast<int>(EncodeGrey(static_cast<std::uint8_t>(level),
                                           static_cast<std::uint8_t>(level),
                                           static_cast<std::uint8_t>(level))) != grey) {
            ++level;
        }
        EXPECT_LT(level, 256) << "no grey level gives " << grey;
        auto value = static_cast<std::uint8_t>(level);
        layout.pixels.push_back({value, value, value});
    }
    return layout;
}

}  // namespace kestrin::testing
