// The engine on a bitmap of the largest size accepted (700 x 590 = 413,000
// pixels), in the four modes, each beside its floor: a plain loop that writes
// the same bytes through a 64 KiB buffer.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_builder.h"
#include "conversion_run.h"
#include "temp_folder.h"

namespace {

using namespace kestrin;
using kestrin::testing::TempFolder;

class SilentFeedback : public RunFeedback {
  public:
    void AppendLog(const std::string&) override {}
    void SetStatus(const std::string&) override {}
    void SetProgress(int) override {}
    void ShowError(const std::string&, const std::string&) override {}
    void ShowOutputPath(const std::string&) override {}
    void PumpMessages() override {}
};

struct Mode {
    const char* name;
    bool header;
    bool color;
};
constexpr Mode kModes[] = {
    {"header_color", true, true},
    {"header_mono", true, false},
    {"binary_color", false, true},
    {"binary_mono", false, false},
};

TempFolder& Folder() {
    static TempFolder folder;
    return folder;
}

const std::string& Input() {
    static const std::string path = [] {
        kestrin::testing::BitmapLayout layout = kestrin::testing::PatternBitmap(700, 590);
        return Folder().Write("large.bmp", kestrin::testing::BuildBitmap(layout));
    }();
    return path;
}

void Convert(const Mode& mode, std::string& outputPath) {
    SilentFeedback feedback;
    const std::vector<std::string> none;
    RunConversion(1, none, Input(), mode.header ? "Header" : "Binary",
                  mode.color ? "Color" : "Mono", feedback, outputPath);
}

void BM_Engine(benchmark::State& state, Mode mode) {
    std::string outputPath;
    for (auto _ : state) {
        Convert(mode, outputPath);
    }
    state.SetBytesProcessed(state.iterations() * 700 * 590 * 3);
}

// The bytes the engine writes, written again by the plainest program that
// buffers its output: each byte copied into a 64 KiB buffer, which is written
// whenever it is full and at the close.
void BM_Floor(benchmark::State& state, Mode mode) {
    std::string outputPath;
    Convert(mode, outputPath);
    const std::string bytes = kestrin::testing::ReadFile(outputPath);
    const std::string floorPath = Folder() / "floor.out";
    constexpr std::size_t kFloorBuffer = 64 * 1024;
    static char buffer[kFloorBuffer];
    for (auto _ : state) {
        int fd = ::open(floorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        for (std::size_t at = 0; at < bytes.size(); at += kFloorBuffer) {
            const std::size_t size = std::min(kFloorBuffer, bytes.size() - at);
            std::memcpy(buffer, bytes.data() + at, size);
            if (::write(fd, buffer, size) != static_cast<ssize_t>(size)) {
                state.SkipWithError("write failed");
                break;
            }
        }
        ::close(fd);
    }
    state.SetBytesProcessed(state.iterations() * 700 * 590 * 3);
}

}  // namespace

int main(int argc, char** argv) {
    // --write-bitmap=PATH: only write the benchmark's bitmap, for scripts
    // that time other programs on it.
    const std::string writeOption = "--write-bitmap=";
    if (argc == 2 && std::string(argv[1]).rfind(writeOption, 0) == 0) {
        const auto bytes = kestrin::testing::BuildBitmap(kestrin::testing::PatternBitmap(700, 590));
        std::FILE* file = std::fopen(argv[1] + writeOption.size(), "wb");
        if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            return 1;
        }
        return std::fclose(file) == 0 ? 0 : 1;
    }
    for (const Mode& mode : kModes) {
        benchmark::RegisterBenchmark((std::string("engine/") + mode.name).c_str(), BM_Engine, mode)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("floor/") + mode.name).c_str(), BM_Floor, mode)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
