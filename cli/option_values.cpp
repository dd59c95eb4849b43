/*
 * Turns the text of size and colour arguments into numbers, refusing whatever strays from the
 * expected form. A refusal is a false or an empty optional and carries no message. The list parser
 * cuts at commas and hands each piece to the single-colour parser.
 */
#include "option_values.h"

#include <algorithm>

#include "state/picture.h"

namespace kestrin::cli {

// A number is checked only after both sides are reset, so a false can leave the picture's sides
// changed.
bool ParseResize(const char* text, PictureOptions& picture) {
    const std::string value = text;
    const std::size_t x = value.find('x');
    if (x == std::string::npos || value.find('x', x + 1) != std::string::npos) {
        return false;
    }
    const std::string width = value.substr(0, x);
    const std::string height = value.substr(x + 1);
    if (width.empty() && height.empty()) {
        return false;
    }
    // 0 marks a side left out: "640x" gives 640 and 0. A typed 0 is refused by the range below.
    picture.ResizeWidth = 0;
    picture.ResizeHeight = 0;
    if (!width.empty()) {
        auto number = NumberIn(width.c_str(), 1, kMaxPictureSide);
        if (!number) {
            return false;
        }
        picture.ResizeWidth = *number;
    }
    if (!height.empty()) {
        auto number = NumberIn(height.c_str(), 1, kMaxPictureSide);
        if (!number) {
            return false;
        }
        picture.ResizeHeight = *number;
    }
    return true;
}

std::optional<std::uint32_t> ParseColour(const char* text) {
    if (*text == '#') {
        ++text;
    }
    if (std::strlen(text) != 6) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        int digit = 0;
        if (*c >= '0' && *c <= '9') {
            digit = *c - '0';
        } else if (*c >= 'a' && *c <= 'f') {
            digit = *c - 'a' + 10;
        } else if (*c >= 'A' && *c <= 'F') {
            digit = *c - 'A' + 10;
        } else {
            return std::nullopt;
        }
        value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::optional<std::vector<std::uint32_t>> ParseColourList(const char* text) {
    std::vector<std::uint32_t> colours;
    const std::string list = text;
    std::size_t start = 0;
    for (;;) {
        // After the last comma find gives npos, which min turns into the list's end.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string item = list.substr(start, end - start);
        // The length test refuses "#FF0000", which ParseColour alone would take.
        const std::optional<std::uint32_t> colour =
            item.size() == 6 ? ParseColour(item.c_str()) : std::nullopt;
        if (!colour || colours.size() == 256) {
            return std::nullopt;
        }
        colours.push_back(*colour);
        // A trailing comma does not stop here: one more, empty item is read and refused.
        if (end == list.size()) {
            break;
        }
        start = end + 1;
    }
    if (colours.size() < 2) {
        return std::nullopt;
    }
    return colours;
}

}  // namespace kestrin::cli
