// libFuzzer entry: every input is one picture file of any kind, converted
// the ways the command line converts pictures.

#include <cstdio>
#include <cstdlib>

#include "picture_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = kestrin::fuzzing::ConvertPictureInSeveralWays(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "kestrin fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
