// libFuzzer entry: every input is one bitmap file, converted in every mode.

#include <cstdio>
#include <cstdlib>

#include "run_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = kestrin::fuzzing::ConvertInAllModes(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "kestrin fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
