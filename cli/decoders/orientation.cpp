#include "orientation.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kestrin::cli {

namespace {

using Pixel = std::uint32_t;

Pixel Load(const std::uint8_t* bytes, std::size_t index) {
    Pixel pixel;
    std::memcpy(&pixel, bytes + 4 * index, 4);
    return pixel;
}

void Store(std::uint8_t* bytes, std::size_t index, Pixel pixel) {
    std::memcpy(bytes + 4 * index, &pixel, 4);
}

void MirrorRows(Picture& picture) {
    for (std::int32_t y = 0; y < picture.Height; ++y) {
        std::uint8_t* row = picture.Row(y);
        for (std::size_t left = 0, right = std::size_t(picture.Width) - 1; left < right;
             ++left, --right) {
            const Pixel pixel = Load(row, left);
            Store(row, left, Load(row, right));
            Store(row, right, pixel);
        }
    }
}

void MirrorColumns(Picture& picture) {
    const std::size_t rowBytes = std::size_t(picture.Width) * 4;
    for (std::int32_t top = 0, bottom = picture.Height - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(picture.Row(top), picture.Row(top) + rowBytes, picture.Row(bottom));
    }
}

// Orientations 5 to 8 swap width and height: the pixels are moved along the
// cycles of that permutation, so that no second picture is needed, only a
// bit a pixel to know which cycles are done.
void Transpose(Picture& picture, bool mirrorX, bool mirrorY) {
    const std::size_t width = std::size_t(picture.Width);
    const std::size_t height = std::size_t(picture.Height);
    const std::size_t count = width * height;
    // The source pixel at (x, y) goes to column y (or height-1-y) of row x
    // (or width-1-x) of the turned picture, whose rows are `height` long.
    const auto target = [&](std::size_t index) {
        const std::size_t x = index % width;
        const std::size_t y = index / width;
        const std::size_t column = mirrorX ? height - 1 - y : y;
        const std::size_t row = mirrorY ? width - 1 - x : x;
        return row * height + column;
    };
    std::uint8_t* bytes = picture.Rgba.data();
    std::vector<bool> moved(count);
    for (std::size_t start = 0; start < count; ++start) {
        if (moved[start]) {
            continue;
        }
        Pixel carried = Load(bytes, start);
        std::size_t at = start;
        do {
            at = target(at);
            const Pixel displaced = Load(bytes, at);
            Store(bytes, at, carried);
            carried = displaced;
            moved[at] = true;
        } while (at != start);
    }
    std::swap(picture.Width, picture.Height);
}

}  // namespace

void ApplyOrientation(Picture& picture, int orientation) {
    switch (orientation) {
        case 2:
            MirrorRows(picture);
            break;
        case 3:
            MirrorRows(picture);
            MirrorColumns(picture);
            break;
        case 4:
            MirrorColumns(picture);
            break;
        case 5:
            Transpose(picture, false, false);
            break;
        case 6:
            Transpose(picture, true, false);
            break;
        case 7:
            Transpose(picture, true, true);
            break;
        case 8:
            Transpose(picture, false, true);
            break;
        default:
            break;
    }
}

}  // namespace kestrin::cli
