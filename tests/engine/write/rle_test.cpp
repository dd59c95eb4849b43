// LVGL's run-length code: every encoding decodes, as LVGL's decoder reads
// it, to the bytes it was made from, and is never longer than the one LVGL's
// own converter writes (a repeat only for 16 to 127 equal blocks).

#include "write/rle.h"

#include <gtest/gtest.h>

#include <cstring>

namespace kestrin {
namespace {

// LVGL's lv_rle_decompress, to `size` bytes: a cut last block is cut short.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& in, int block, std::size_t size) {
    std::vector<std::uint8_t> out;
    std::size_t i = 0;
    while (i < in.size()) {
        const unsigned control = in[i++];
        const std::size_t count = control & 0x7F;
        EXPECT_GT(count, 0u);
        if ((control & 0x80) != 0) {
            EXPECT_LE(i + count * block, in.size());
            out.insert(out.end(), in.begin() + std::ptrdiff_t(i),
                       in.begin() + std::ptrdiff_t(i + count * block));
            i += count * block;
        } else {
            EXPECT_LE(i + block, in.size());
            for (std::size_t n = 0; n < count; ++n) {
                out.insert(out.end(), in.begin() + std::ptrdiff_t(i),
                           in.begin() + std::ptrdiff_t(i + block));
            }
            i += block;
        }
    }
    EXPECT_LT(out.size(), size + block);
    out.resize(std::min(out.size(), size));
    return out;
}

// The length of LVGL's converter's encoding: runs of 16 or more equal blocks
// repeated (at most 127 a control byte), everything between copied.
std::size_t ScriptLength(const std::vector<std::uint8_t>& data, int block) {
    const std::size_t blocks = (data.size() + block - 1) / block;
    auto same = [&](std::size_t a, std::size_t b) {
        return (b + 1) * block <= data.size() &&
               std::memcmp(&data[a * block], &data[b * block], std::size_t(block)) == 0;
    };
    std::size_t length = 0;
    std::size_t copied = 0;  // blocks waiting to be copied
    auto flush = [&] {
        length += (copied + 126) / 127 + copied * block;
        copied = 0;
    };
    for (std::size_t i = 0; i < blocks;) {
        std::size_t run = 1;
        while (i + run < blocks && run < 127 && same(i, i + run)) {
            ++run;
        }
        if (run >= 16) {
            flush();
            length += 1 + block;
            i += run;
        } else {
            ++copied;
            ++i;
        }
    }
    flush();
    return length;
}

TEST(Rle, DecodesToItsInputAndIsNeverLongerThanLvglsConverter) {
    std::vector<std::vector<std::uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({7});
    inputs.push_back(std::vector<std::uint8_t>(16 * 4, 0xAB));
    inputs.push_back(std::vector<std::uint8_t>(300, 0));  // runs over 127
    std::vector<std::uint8_t> mixed;
    for (int i = 0; i < 400; ++i) {
        mixed.push_back(static_cast<std::uint8_t>(i % 7 < 3 ? 5 : i * 37));
    }
    inputs.push_back(mixed);
    std::vector<std::uint8_t> runs;
    for (int length : {1, 2, 15, 16, 17, 127, 128, 3, 255, 1}) {
        runs.insert(runs.end(), std::size_t(length) * 3, static_cast<std::uint8_t>(length));
    }
    runs.push_back(9);  // a cut last block of three
    inputs.push_back(runs);
    for (int block : {1, 2, 3, 4}) {
        for (const auto& input : inputs) {
            SCOPED_TRACE(testing::Message()
                         << "block " << block << ", " << input.size() << " bytes");
            const std::vector<std::uint8_t> encoded = RleEncode(input, block);
            EXPECT_EQ(Decode(encoded, block, input.size()), input);
            EXPECT_LE(encoded.size(), ScriptLength(input, block));
        }
    }
    // Two equal blocks already pay as a repeat: the script copies them.
    EXPECT_EQ(RleEncode(std::vector<std::uint8_t>(4, 1), 2), (std::vector<std::uint8_t>{2, 1, 1}));
}

}  // namespace
}  // namespace kestrin
