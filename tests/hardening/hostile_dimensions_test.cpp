// Dimensions a hostile or broken header can claim: every size is computed
// exactly, and a bitmap over the pixel limit costs neither a pixel read nor
// an allocation, however large it says it is.

#include <atomic>
#include <cstdlib>
#include <new>

#include "hardening_fixture.h"

namespace {

// The largest single allocation while counting is on. Replacing the global
// operator new is the only way to see what the engine allocates.
std::atomic<bool> counting{false};
std::atomic<std::size_t> largestAllocation{0};

}  // namespace

void* operator new(std::size_t size) {
    if (counting.load(std::memory_order_relaxed)) {
        std::size_t largest = largestAllocation.load(std::memory_order_relaxed);
        while (size > largest && !largestAllocation.compare_exchange_weak(largest, size)) {
        }
    }
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace kestrin::testing {
namespace {

struct HostileCase {
    const char* name;
    std::uint32_t widthField;
    std::uint32_t heightField;
    std::vector<std::string> logAfterFrame;
};

void PrintTo(const HostileCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<std::string> kTooLarge = {"[box] Input Format Error: Error - bitmap too large!",
                                            "Error - Bitmap must not exceed 413000 pixels !"};
const std::vector<std::string> kLargestDimensions = {
    "resolution x=16777215", "resolution y=16777215",      "total pixel size=281474943156225",
    "number of colors =24",  "ERRORS during conversion !", "Files closed"};

const HostileCase kHostileCases[] = {
    {"LargestDimensions", 0xFFFFFF, 0xFFFFFF, Joined({kTooLarge, kLargestDimensions})},
    // The high bytes of both fields are read past, so all ones is the same.
    {"AllOnesFields", 0xFFFFFFFF, 0xFFFFFFFF, Joined({kTooLarge, kLargestDimensions})},
    {"TopDownLargestWidth", 0xFFFFFF, static_cast<std::uint32_t>(-1),
     Joined({kTooLarge, kLargestDimensions})},
    {"OneOverTheLimitOfOneRow", 413001, 1,
     Joined({kTooLarge,
             {"resolution x=413001", "resolution y=1", "total pixel size=413001",
              "number of colors =24", "ERRORS during conversion !", "Files closed"}})},
    // No pixels: accepted, and nothing after the header is read.
    {"LargestWidthNoRows",
     0xFFFFFF,
     0,
     {"resolution x=16777215", "resolution y=0", "total pixel size=0", "number of colors =24",
      "reading BMP file...", "writing output file...", "OK - Conversion finished", "Files closed"}},
};

class HostileDimensionsTest : public HardeningTest,
                              public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileDimensionsTest, AreExactAndCostNoPixelReadOrAllocation) {
    const HostileCase& c = GetParam();
    BitmapLayout layout;
    layout.widthField = c.widthField;
    layout.heightField = c.heightField;
    std::vector<std::uint8_t> bytes = BuildBitmap(layout);
    bytes.insert(bytes.end(), 4096, 0x5A);  // pixels enough to read, if it tried
    const std::string input = folder.Write("huge.bmp", bytes);

    RecordingFeedback feedback;
    feedback.events.reserve(64);
    largestAllocation = 0;
    counting = true;
    Result result = Run({input}, false, true, feedback);
    counting = false;

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log,
              Joined({Frame(input, "Output file:" + folder / "huge.dat"), c.logAfterFrame}));
    // One pump after the pixels, one at the end of the input: none per pixel.
    EXPECT_EQ(result.pumps, 2);
    EXPECT_EQ(ReadFile(folder / "huge.dat"), "");
    // A store for the pixels, a row or the file would be far larger than this.
    EXPECT_LT(largestAllocation.load(), 64u * 1024u);
}

INSTANTIATE_TEST_SUITE_P(Headers, HostileDimensionsTest, ::testing::ValuesIn(kHostileCases),
                         [](const auto& info) { return std::string(info.param.name); });

// In Header mode a rejected bitmap declares nothing, so no row size is ever
// computed from a size that was refused; the file keeps its prolog alone.
TEST_F(HardeningTest, LargestDimensionsInHeaderModeLeaveThePrologOnly) {
    BitmapLayout layout;
    layout.widthField = 0xFFFFFF;
    layout.heightField = 0xFFFFFF;
    const std::string input = folder.Write("huge.bmp", BuildBitmap(layout));

    Result result = Run({input}, true, false);

    EXPECT_FALSE(result.ioError);
    EXPECT_EQ(result.log.back(), "Files closed");
    EXPECT_EQ(ReadFile(folder / "huge.h"), Lines({"/* HEADERFILE CONTAINING 1 BITMAPS */",
                                                  "/* CREATED :  05/07/24 09:41:27 */", " "}));
}

}  // namespace
}  // namespace kestrin::testing
