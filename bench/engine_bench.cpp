// The engine on a bitmap of the largest size accepted (700 x 590 = 413,000
// pixels), in the four modes, each beside two floors that write the same
// bytes through a 64 KiB buffer:
// - floor/: a plain loop that writes bytes already in memory;
// - converter/: the plainest converter, which reads the bitmap whole, encodes
//   its pixels one by one with the engine's own formulas and writes them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_builder.h"
#include "run/conversion_run.h"
#include "state/pixel_encoding.h"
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
    // As the command line's: nothing to handle between pixels.
    bool NeedsPumping() const override { return false; }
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

// The plainest program that makes the same bytes from the same bitmap. The
// header's text around the pixel data is taken from the engine's output; the
// pixel data is made here, and the whole is checked against that output once.
class PlainConverter {
  public:
    explicit PlainConverter(const Mode& mode) : mode_(mode) {}

    // One conversion: reads the input, writes the output; false on a failure.
    bool Convert(const std::string& inputPath, const std::string& outputPath) {
        int in = ::open(inputPath.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status {};
        if (in < 0 || ::fstat(in, &status) != 0) {
            return false;
        }
        file_.resize(static_cast<std::size_t>(status.st_size));
        const bool read = ::read(in, file_.data(), file_.size()) == status.st_size;
        ::close(in);
        if (!read) {
            return false;
        }
        out_ = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (out_ < 0) {
            return false;
        }
        ok_ = true;
        Put(prefix_);
        Pixels();
        Put(suffix_);
        Flush();
        return ::close(out_) == 0 && ok_;
    }

    // Takes the text around the pixel data from the engine's output.
    bool Learn(const std::string& engineOutput, const std::string& inputPath,
               const std::string& outputPath) {
        if (!Convert(inputPath, outputPath)) {
            return false;
        }
        const std::string data = kestrin::testing::ReadFile(outputPath);
        const std::size_t at = engineOutput.find(data);
        if (at == std::string::npos) {
            return false;
        }
        prefix_ = engineOutput.substr(0, at);
        suffix_ = engineOutput.substr(at + data.size());
        return Convert(inputPath, outputPath) &&
               kestrin::testing::ReadFile(outputPath) == engineOutput;
    }

  private:
    void Pixels() {
        if (mode_.header) {
            mode_.color ? Pixels<true, true>() : Pixels<true, false>();
        } else {
            mode_.color ? Pixels<false, true>() : Pixels<false, false>();
        }
    }

    // Straight from the file's rows into the buffer: a pixel (and its line
    // end) at a time, with one test for room before each.
    template <bool kHeader, bool kColor>
    void Pixels() {
        constexpr std::size_t kWidth = 700;
        constexpr std::size_t kHeight = 590;
        constexpr std::size_t kStride = (3 * kWidth + 3) / 4 * 4;
        constexpr std::size_t kTotal = kWidth * kHeight;
        // Room for the longest step: three values, a line end and the
        // padding of a value's eight-byte copy.
        constexpr std::size_t kRoom = 3 * 5 + 2 + 3;
        std::size_t done = 0;
        std::size_t used = used_;
        for (std::size_t row = kHeight; row-- > 0;) {
            const unsigned char* pixel = file_.data() + 54 + row * kStride;
            for (std::size_t column = 0; column < kWidth; ++column, pixel += 3) {
                if (used + kRoom > sizeof buffer_) {
                    used_ = used;
                    Flush();
                    used = 0;
                }
                char* next = buffer_ + used;
                if constexpr (kColor) {
                    next = Value<kHeader>(next, pixel[2]);
                    next = Value<kHeader>(next, pixel[1]);
                    next = Value<kHeader>(next, pixel[0]);
                } else {
                    next = Value<kHeader>(next, static_cast<unsigned char>(kestrin::EncodeGrey(
                                                    pixel[2], pixel[1], pixel[0])));
                }
                ++done;
                if (kHeader && (done % 10 == 0 || done == kTotal)) {
                    if (done == kTotal) {
                        --next;  // no comma after the last value
                    }
                    *next++ = '\r';
                    *next++ = '\n';
                }
                used = static_cast<std::size_t>(next - buffer_);
            }
        }
        used_ = used;
    }

    // "0xHH," for every byte value, padded to eight bytes.
    struct HexTable {
        char text[256][8];
        constexpr HexTable() : text{} {
            constexpr char digits[] = "0123456789ABCDEF";
            for (int value = 0; value < 256; ++value) {
                text[value][0] = '0';
                text[value][1] = 'x';
                text[value][2] = digits[value >> 4];
                text[value][3] = digits[value & 15];
                text[value][4] = ',';
            }
        }
    };

    template <bool kHeader>
    static char* Value(char* next, unsigned char value) {
        static constexpr HexTable kHex;
        if constexpr (kHeader) {
            std::memcpy(next, kHex.text[value], 8);
            return next + 5;
        } else {
            *next = static_cast<char>(value);
            return next + 1;
        }
    }

    void Put(std::string_view bytes) {
        for (char byte : bytes) {
            if (used_ == sizeof buffer_) {
                Flush();
            }
            buffer_[used_++] = byte;
        }
    }

    void Flush() {
        if (used_ > 0 && ::write(out_, buffer_, used_) != static_cast<ssize_t>(used_)) {
            ok_ = false;
        }
        used_ = 0;
    }

    Mode mode_;
    std::vector<unsigned char> file_;
    std::string prefix_;
    std::string suffix_;
    int out_ = -1;
    bool ok_ = true;
    std::size_t used_ = 0;
    char buffer_[64 * 1024];
};

void BM_Converter(benchmark::State& state, Mode mode) {
    std::string outputPath;
    Convert(mode, outputPath);
    const std::string expected = kestrin::testing::ReadFile(outputPath);
    const std::string converterPath = Folder() / "converter.out";
    auto converter = std::make_unique<PlainConverter>(mode);
    if (!converter->Learn(expected, Input(), converterPath)) {
        state.SkipWithError("the plain converter does not make the engine's bytes");
        return;
    }
    for (auto _ : state) {
        if (!converter->Convert(Input(), converterPath)) {
            state.SkipWithError("conversion failed");
            break;
        }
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
        benchmark::RegisterBenchmark((std::string("converter/") + mode.name).c_str(), BM_Converter,
                                     mode)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
