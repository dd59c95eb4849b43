// What the plain programs of the picture benchmark share around their
// decoders: the file read whole through 64 KiB reads, and RGB565 values
// written high byte first through a 64 KiB buffer. Standard C and C++ only,
// like the programs: they are the floor kestrin-convert is measured against.

#pragma once

#include <cstddef>
#include <cstdio>
#include <vector>

namespace plain {

// IN of `PROGRAM IN OUT` (or of the `arguments` - 1 arguments a program
// takes, IN first), read whole. Returns the exit status the program stops
// with, or 0 to go on: 64 for other arguments, 1 when IN cannot be opened.
inline int ReadInput(int argc, char* argv[], std::vector<unsigned char>& file, int arguments = 3) {
    if (argc != arguments) {
        return 64;
    }
    std::FILE* in = std::fopen(argv[1], "rb");
    if (in == nullptr) {
        return 1;
    }
    unsigned char chunk[65536];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) {
        file.insert(file.end(), chunk, chunk + got);
    }
    std::fclose(in);
    return 0;
}

// Writes the RGB565 values of `count` pixels, `valueOf(i)` for the i-th;
// false when the file cannot be opened or closed. A template, so that the
// pixel's arithmetic is inlined into the loop as if written there.
template <typename ValueOf>
bool WriteRgb565(const char* path, std::size_t count, ValueOf valueOf) {
    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    static unsigned char buffer[65536];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned value = valueOf(i);
        buffer[used++] = static_cast<unsigned char>(value >> 8);
        buffer[used++] = static_cast<unsigned char>(value);
        if (used == sizeof buffer) {
            std::fwrite(buffer, 1, used, out);
            used = 0;
        }
    }
    std::fwrite(buffer, 1, used, out);
    return std::fclose(out) == 0;
}

}  // namespace plain
