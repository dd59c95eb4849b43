// Writes the command-line fuzzer's starting corpus.
// Usage: kestrin_fuzz_command_line_seeds PICTURE_SEEDS FOLDER

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "command_line_seeds.h"

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fputs("usage: kestrin_fuzz_command_line_seeds PICTURE_SEEDS FOLDER\n", stderr);
        return 64;
    }
    std::filesystem::create_directories(argv[2]);
    for (const auto& [name, bytes] : kestrin::fuzzing::CommandLineSeeds(argv[1])) {
        std::ofstream out(std::filesystem::path(argv[2]) / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}
