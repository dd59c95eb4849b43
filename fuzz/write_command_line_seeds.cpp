// Writes the command-line fuzzer's starting corpus into FOLDER, from the
// pictures of fuzz/seeds and of the other folders given.
// Usage: kestrin_fuzz_command_line_seeds FOLDER PICTURE_SEEDS [PICTURES]...

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "command_line_seeds.h"

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fputs("usage: kestrin_fuzz_command_line_seeds FOLDER PICTURE_SEEDS [PICTURES]...\n",
                   stderr);
        return 64;
    }
    std::filesystem::create_directories(argv[1]);
    const std::vector<std::string> pictures(argv + 2, argv + argc);
    for (const auto& [name, bytes] : kestrin::fuzzing::CommandLineSeeds(pictures)) {
        std::ofstream out(std::filesystem::path(argv[1]) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
