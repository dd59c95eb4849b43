// The engine's fitting stages beside plain loops doing the same arithmetic:
// - Floyd-Steinberg into mono1 on the largest bitmap accepted (700 x 590),
//   each pixel's grey value diffused and stored in the pixel store;
// - the box filter from 1920 x 1080 to 320 x 240: the exact area average,
//   each source row summed across once, then the rows summed down.
// Each plain loop's result is checked against the engine's once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fit/oriented_view.h"
#include "fit/quantise.h"
#include "fit/resize.h"
#include "state/picture.h"
#include "state/picture_options.h"
#include "state/pixel_encoding.h"
#include "state/run_state.h"

namespace {

using namespace kestrin;

// Fills every pixel from its index p with multipliers that differ by channel, and the casts keep
// only the low eight bits, so values wrap at 256 and vary from pixel to pixel. The result depends
// on the size alone, which lets an engine run and a plain run be compared on identical input.
// Alpha is 255 throughout.
Picture Pattern(std::int32_t width, std::int32_t height) {
    Picture picture;
    picture.Width = width;
    picture.Height = height;
    picture.Rgba.resize(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < picture.Rgba.size(); i += 4) {
        const std::size_t p = i / 4;
        picture.Rgba[i] = static_cast<std::uint8_t>(p * 7 + p / width * 3);
        picture.Rgba[i + 1] = static_cast<std::uint8_t>(p * 13 + 1);
        picture.Rgba[i + 2] = static_cast<std::uint8_t>(p * 31 + p / width);
        picture.Rgba[i + 3] = 255;
    }
    return picture;
}

const Picture& Small() {
    // Built on the first call and then shared, so callers get the same picture by reference
    // without a copy.
    static const Picture picture = Pattern(700, 590);
    return picture;
}

const Picture& Large() {
    static const Picture picture = Pattern(1920, 1080);
    return picture;
}

// --------------------------------------------------------- Floyd-Steinberg

void BM_EngineFloydSteinberg(benchmark::State& state) {
    PictureOptions options;
    options.DitherMethod = Dither::FloydSteinberg;
    PixelBuffer& pixels = SharedPixelBuffer();
    for (auto _ : state) {
        QuantiseInto(Small(), PixelFormat::Mono1, options, pixels);
        benchmark::DoNotOptimize(pixels.At(1));
    }
}

// The rules written out: t = 16·grey + carried, v = clamp((t + 8) >> 4), the
// bit where v >= 128, the error spread 7, 3, 5, 1 to the right and below.
void PlainFloydSteinberg(const Picture& picture, std::vector<EncodedPixel>& out) {
    const std::int32_t width = picture.Width;
    const std::int32_t height = picture.Height;
    // The error carried to column x sits at index x + 1. The extra slot at each end takes what
    // falls off the left and right edges, so the loop needs no bounds tests; those two slots are
    // never read back.
    std::vector<std::int32_t> here(std::size_t(width) + 2);
    std::vector<std::int32_t> below(std::size_t(width) + 2);
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* rgba = picture.Row(y);
        // Rows are stored bottom-up: picture row 0 goes to the last row of the output. The
        // comparison with the engine's store, index by index, depends on this order.
        EncodedPixel* row = out.data() + std::size_t(height - 1 - y) * width;
        for (std::int32_t x = 0; x < width; ++x, rgba += 4) {
            const std::int32_t grey =
                static_cast<std::int32_t>(EncodeGrey(rgba[0], rgba[1], rgba[2]));
            // Carried errors are in sixteenths, hence the factor 16. With grey 100 and nothing
            // carried, t = 1600 and v = 100, so 0 is chosen and e = 100. The right neighbour
            // receives 700; if it is also 100, its t = 2300 gives v = 144, so 255 is chosen and e
            // = -111.
            const std::int32_t t = 16 * grey + here[x + 1];
            const std::int32_t v = std::clamp((t + 8) >> 4, 0, 255);
            const std::int32_t chosen = v >= 128 ? 255 : 0;
            const std::int32_t e = v - chosen;
            row[x] = static_cast<EncodedPixel>(chosen);
            here[x + 2] += 7 * e;
            below[x] += 3 * e;
            below[x + 1] += 5 * e;
            below[x + 2] += e;
        }
        // The errors gathered for the next row become the current ones. The other array still
        // holds the finished row's values and must be cleared, because the spreading adds to it.
        here.swap(below);
        std::fill(below.begin(), below.end(), 0);
    }
}

void BM_PlainFloydSteinberg(benchmark::State& state) {
    // Sized up front, since the plain loop writes by index and never grows it.
    std::vector<EncodedPixel> out(std::size_t(Small().PixelCount()));
    PictureOptions options;
    options.DitherMethod = Dither::FloydSteinberg;
    QuantiseInto(Small(), PixelFormat::Mono1, options, SharedPixelBuffer());
    PlainFloydSteinberg(Small(), out);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The pixel store counts from 1, the vector from 0.
        if (out[i] != SharedPixelBuffer().At(std::int64_t(i) + 1)) {
            state.SkipWithError("the plain loop does not give the engine's values");
            return;
        }
    }
    for (auto _ : state) {
        PlainFloydSteinberg(Small(), out);
        benchmark::DoNotOptimize(out.data());
    }
}

// -------------------------------------------------------------- box resize

constexpr std::int32_t kToWidth = 320;
constexpr std::int32_t kToHeight = 240;

Picture Target() {
    Picture target;
    target.Width = kToWidth;
    target.Height = kToHeight;
    target.Rgba.resize(std::size_t(kToWidth) * kToHeight * 4);
    return target;
}

void EngineBox(Picture& target) {
    ResizeWindow window;
    window.ScaledWidth = window.Columns = kToWidth;
    window.ScaledHeight = window.Rows = kToHeight;
    ResizeRule onStoredValues;
    // The plain loop sums the stored bytes directly, so the engine has to average the same values
    // for the results to match.
    onStoredValues.Linear = false;
    Resize(OrientedViewOf(Large(), PictureOptions{}), window, onStoredValues, target);
}

void BM_EngineBox(benchmark::State& state) {
    Picture target = Target();
    for (auto _ : state) {
        EngineBox(target);
        benchmark::DoNotOptimize(target.Rgba.data());
    }
}

// Which source columns (rows) each target column (row) covers, by how much.
struct PlainTaps {
    std::vector<std::int32_t> first;
    std::vector<std::int32_t> last;
    // One list per target position, its entry 0 belonging to the source index in first.
    std::vector<std::vector<std::int32_t>> weights;
};

// Both grids are measured on one integer scale: source i spans [i * target, (i + 1) * target) and
// target x spans [x * source, (x + 1) * source). A weight is the length of their overlap, so each
// target's weights add up to source. For 1080 to 240, target 0 covers sources 0 to 4 with weights
// 240, 240, 240, 240 and 120; target 1 starts at source 4 with the remaining 120.
PlainTaps TapsFor(std::int64_t source, std::int64_t target) {
    PlainTaps taps;
    for (std::int64_t x = 0; x < target; ++x) {
        const std::int64_t first = x * source / target;
        // The - 1 makes the end inclusive: for 1920 to 320, target 0 ends at source 5 and not at
        // 6, which it only touches.
        const std::int64_t last = ((x + 1) * source - 1) / target;
        taps.first.push_back(static_cast<std::int32_t>(first));
        taps.last.push_back(static_cast<std::int32_t>(last));
        taps.weights.emplace_back();
        for (std::int64_t i = first; i <= last; ++i) {
            taps.weights.back().push_back(static_cast<std::int32_t>(
                std::min((i + 1) * target, (x + 1) * source) - std::max(i * target, x * source)));
        }
    }
    return taps;
}

// Every source row summed across into a whole intermediate picture, then
// its rows summed down; the quotient rounded half up.
void PlainBox(const Picture& source, const PlainTaps& across, const PlainTaps& down,
              std::vector<std::int32_t>& sums, Picture& target) {
    // The across weights add up to the source width and the down weights to its height, so their
    // product is the divisor of the average.
    const std::int64_t area = std::int64_t{source.Width} * source.Height;
    for (std::int32_t y = 0; y < source.Height; ++y) {
        const std::uint8_t* row = source.Row(y);
        std::int32_t* out = sums.data() + std::size_t(y) * kToWidth * 4;
        for (std::int32_t x = 0; x < kToWidth; ++x) {
            for (int c = 0; c < 4; ++c) {
                // At most 255 * 1920 = 489,600 here, well within 32 bits. The sum stays undivided
                // so that rounding happens only once, at the end.
                std::int32_t sum = 0;
                for (std::int32_t i = across.first[x]; i <= across.last[x]; ++i) {
                    sum += across.weights[x][i - across.first[x]] * row[i * 4 + c];
                }
                out[x * 4 + c] = sum;
            }
        }
    }
    for (std::int32_t y = 0; y < kToHeight; ++y) {
        std::uint8_t* out = target.Row(y);
        // Columns and channels are walked as one run of values, because summing down never mixes
        // them.
        for (std::int32_t k = 0; k < kToWidth * 4; ++k) {
            std::int64_t sum = 0;
            for (std::int32_t j = down.first[y]; j <= down.last[y]; ++j) {
                sum += std::int64_t{down.weights[y][j - down.first[y]]} *
                       sums[std::size_t(j) * kToWidth * 4 + k];
            }
            // Doubling both sides adds the half without fractions: a sum of 2.5 areas gives (5 +
            // 1) / 2 = 3. A full 255 stays 255, so the cast loses nothing.
            out[k] = static_cast<std::uint8_t>((2 * sum + area) / (2 * area));
        }
    }
}

void BM_PlainBox(benchmark::State& state) {
    const PlainTaps across = TapsFor(Large().Width, kToWidth);
    const PlainTaps down = TapsFor(Large().Height, kToHeight);
    // One row of sums per source row. Every entry is assigned afresh on each pass, so the vector
    // is reused without clearing.
    std::vector<std::int32_t> sums(std::size_t(Large().Height) * kToWidth * 4);
    Picture engine = Target();
    Picture plain = Target();
    EngineBox(engine);
    PlainBox(Large(), across, down, sums, plain);
    if (engine.Rgba != plain.Rgba) {
        state.SkipWithError("the plain loop does not give the engine's values");
        return;
    }
    for (auto _ : state) {
        PlainBox(Large(), across, down, sums, plain);
        benchmark::DoNotOptimize(plain.Rgba.data());
    }
}

}  // namespace

BENCHMARK(BM_EngineFloydSteinberg)
    ->Name("engine/floyd_steinberg_mono1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFloydSteinberg)
    ->Name("plain/floyd_steinberg_mono1")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineBox)->Name("engine/box_1920x1080_to_320x240")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainBox)->Name("plain/box_1920x1080_to_320x240")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
