// libFuzzer entry: every input is a kestrin-convert command line and its
// pictures, run by the program's own main.

#include <cstdio>
#include <cstdlib>

#include "command_line_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string problem = kestrin::fuzzing::RunCommandLine(data, size);
    if (!problem.empty()) {
        std::fprintf(stderr, "kestrin fuzz: %s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
