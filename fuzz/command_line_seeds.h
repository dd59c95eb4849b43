#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrin::fuzzing {

// The command-line fuzzer's starting inputs, each with its name: every pixel
// format, style and layout, every LVGL colour format of both versions as C
// and .bin, each compression, several pictures, standard input, lists, dry
// runs and previews, over the pictures of the first folder (fuzz/seeds);
// then every picture of the folders, each under another of a few ways.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CommandLineSeeds(
    const std::vector<std::string>& pictureFolders);

}  // namespace kestrin::fuzzing
