#pragma once

// The lines a conversion run logs, pieced together the way the run writes
// them, for tests that compare a whole log.

#include <initializer_list>
#include <string>
#include <vector>

namespace kestrin::testing {

inline const std::string kSeparator(54, '-');
inline const std::string kAppended = "(previous Output file will be appended)";

inline std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// The frame lines of an input: the first names the output, later ones append.
inline std::vector<std::string> Frame(const std::string& input, const std::string& outputLine) {
    return {kSeparator, "Input file:" + input, outputLine};
}

// The lines of an input that converts, after its frame.
inline std::vector<std::string> Converted(int width, int height) {
    return {"resolution x=" + std::to_string(width),
            "resolution y=" + std::to_string(height),
            "total pixel size=" + std::to_string(static_cast<long long>(width) * height),
            "number of colors =24",
            "reading BMP file...",
            "writing output file...",
            "OK - Conversion finished"};
}

}  // namespace kestrin::testing
