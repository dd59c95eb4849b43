#include "state/pixel_rows.h"

// The loops below are written so that a compiler can vectorise them; where the
// platform can pick a function's version at load time, one for AVX2 is built
// beside the baseline one, which has no vector multiply of 32-bit values.
#if defined(__x86_64__) && defined(__ELF__) && defined(__has_attribute)
#if __has_attribute(target_clones)
#define KESTRIN_VECTOR_VERSIONS __attribute__((target_clones("avx2", "default")))
#endif
#endif
#ifndef KESTRIN_VECTOR_VERSIONS
#define KESTRIN_VECTOR_VERSIONS
#endif

namespace kestrin {

KESTRIN_VECTOR_VERSIONS
void EncodeColorRow(const std::uint8_t* bgr, std::int32_t width, EncodedPixel* out) {
    for (std::int32_t i = 0; i < width; ++i) {
        const std::uint8_t* pixel = bgr + 3 * i;
        out[i] = EncodeColor(pixel[2], pixel[1], pixel[0]);
    }
}

namespace {

// The quotients of the whole row, in a loop without branches; true when any
// of them is a whole number, whose pixel needs the full computation.
KESTRIN_VECTOR_VERSIONS
bool GreyQuotients(const std::uint8_t* bgr, std::int32_t width, EncodedPixel* out) {
    std::uint32_t wholeNumbers = 0;
    for (std::int32_t i = 0; i < width; ++i) {
        const std::uint8_t* pixel = bgr + 3 * i;
        const std::uint32_t scaled = 212655u * pixel[2] + 715158u * pixel[1] + 72187u * pixel[0];
        const std::uint32_t quotient = scaled / 1000000u;
        out[i] = quotient;
        wholeNumbers |= static_cast<std::uint32_t>(scaled == quotient * 1000000u);
    }
    return wholeNumbers != 0;
}

}  // namespace

void EncodeGreyRow(const std::uint8_t* bgr, std::int32_t width, EncodedPixel* out) {
    if (GreyQuotients(bgr, width, out)) {
        for (std::int32_t i = 0; i < width; ++i) {
            const std::uint8_t* pixel = bgr + 3 * i;
            out[i] = EncodeGrey(pixel[2], pixel[1], pixel[0]);
        }
    }
}

KESTRIN_VECTOR_VERSIONS
void ColorBytes(const EncodedPixel* pixels, std::int32_t count, std::uint8_t* out) {
    for (std::int32_t i = 0; i < count; ++i) {
        out[3 * i] = static_cast<std::uint8_t>(pixels[i] >> 16);
        out[3 * i + 1] = static_cast<std::uint8_t>(pixels[i] >> 8);
        out[3 * i + 2] = static_cast<std::uint8_t>(pixels[i]);
    }
}

KESTRIN_VECTOR_VERSIONS
void GreyBytes(const EncodedPixel* pixels, std::int32_t count, std::uint8_t* out) {
    for (std::int32_t i = 0; i < count; ++i) {
        out[i] = static_cast<std::uint8_t>(pixels[i]);
    }
}

}  // namespace kestrin
