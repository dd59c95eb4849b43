#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "state/picture_options.h"

namespace kestrin::cli {

// A refused value as the usage error shows it. Built piece by piece: GCC 12
// takes "'" + std::string(...) for an overlapping copy and warns.
inline std::string Quoted(const char* text) {
    std::string quoted = "'";
    quoted += text;
    quoted += '\'';
    return quoted;
}

// A whole decimal number from `low` to `high`, nothing else.
inline std::optional<int> NumberIn(const char* text, int low, int high) {
    if (*text == '\0' || std::strlen(text) > 6) {
        return std::nullopt;
    }
    int value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (*c - '0');
    }
    if (value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// WxH, Wx or xH into the picture's resize sides; false when it is none of them.
bool ParseResize(const char* text, PictureOptions& picture);

// RRGGBB in hexadecimal, with or without a leading '#'.
std::optional<std::uint32_t> ParseColour(const char* text);

// RRGGBB,RRGGBB,... (2 to 256 colours, hexadecimal in any letter case, no
// '#', nothing between them but the commas).
std::optional<std::vector<std::uint32_t>> ParseColourList(const char* text);

}  // namespace kestrin::cli
