#include "state/pixel_encoding.h"

#include <cfloat>
#include <cmath>
#include <utility>

namespace kestrin {

namespace {

// Every compiler this builds with for a machine without the 80-bit format has it.
__extension__ typedef unsigned __int128 u128;

// A non-negative number in the 80-bit extended format: significand times two
// to the exponent, the significand normalised to 64 bits (top bit set) unless
// the number is zero.
struct Extended {
    std::uint64_t significand = 0;
    int exponent = 0;
};

int BitLength(u128 value) {
    int bits = 0;
    while (value != 0) {
        value >>= 1;
        ++bits;
    }
    return bits;
}

// Rounds value * 2^exponent (plus a sticky remainder below it) to `bits`
// significant bits, to nearest with ties to even.
Extended Round(u128 value, int exponent, bool sticky, int bits) {
    if (value == 0) {
        return {};
    }
    int length = BitLength(value);
    if (length > bits) {
        int drop = length - bits;
        u128 dropped = value & ((u128{1} << drop) - 1);
        u128 half = u128{1} << (drop - 1);
        value >>= drop;
        exponent += drop;
        bool roundUp = dropped > half || (dropped == half && (sticky || (value & 1) != 0));
        if (roundUp) {
            ++value;
            if (BitLength(value) > bits) {
                value >>= 1;
                ++exponent;
            }
        }
    }
    length = BitLength(value);
    // Keep the significand left-aligned in 64 bits.
    int shift = 64 - length;
    return {static_cast<std::uint64_t>(value << shift), exponent - shift};
}

Extended FromDouble(double value) {
    // The weights are normal positive doubles; frexp gives them exactly.
    int exponent = 0;
    double fraction = std::frexp(value, &exponent);
    auto significand = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    return Round(significand, exponent - 53, false, 64);
}

Extended Divide(std::uint64_t numerator, std::uint64_t denominator) {
    constexpr int kExtraBits = 72;
    u128 scaled = u128{numerator} << kExtraBits;
    u128 quotient = scaled / denominator;
    bool sticky = scaled % denominator != 0;
    return Round(quotient, -kExtraBits, sticky, 64);
}

Extended Multiply(Extended a, Extended b) {
    u128 product = u128{a.significand} * b.significand;
    return Round(product, a.exponent + b.exponent, false, 64);
}

Extended Add(Extended a, Extended b) {
    if (a.significand == 0) {
        return b;
    }
    if (b.significand == 0) {
        return a;
    }
    if (a.exponent < b.exponent) {
        std::swap(a, b);
    }
    // Both significands are shifted up by 62 bits to keep guard bits; what
    // falls off the smaller one only matters as a sticky bit.
    constexpr int kGuard = 62;
    u128 big = u128{a.significand} << kGuard;
    int difference = a.exponent - b.exponent;
    u128 small = u128{b.significand} << kGuard;
    bool sticky = false;
    if (difference >= 126) {
        sticky = small != 0;
        small = 0;
    } else if (difference > 0) {
        sticky = (small & ((u128{1} << difference) - 1)) != 0;
        small >>= difference;
    }
    return Round(big + small, a.exponent - kGuard, sticky, 64);
}

Extended RoundToDouble(Extended value) {
    return Round(value.significand, value.exponent, false, 53);
}

std::uint32_t Truncate(Extended value) {
    if (value.significand == 0 || value.exponent <= -64) {
        return 0;
    }
    if (value.exponent >= 0) {
        return static_cast<std::uint32_t>(value.significand << value.exponent);
    }
    return static_cast<std::uint32_t>(value.significand >> -value.exponent);
}

}  // namespace

EncodedPixel GreyBySoftExtended(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    Extended tRed = Multiply(Divide(red, 255), FromDouble(kRedWeight));
    Extended tGreen = Multiply(Divide(green, 255), FromDouble(kGreenWeight));
    Extended tBlue = Multiply(Divide(blue, 255), FromDouble(kBlueWeight));
    Extended sum = Add(Add(tRed, tGreen), tBlue);
    Extended d = RoundToDouble(sum);
    return Truncate(Multiply(d, Round(255, 0, false, 64)));
}

#if defined(__x86_64__) || defined(__i386__)
static_assert(LDBL_MANT_DIG == 64, "the grey values need the 80-bit extended format");

namespace {

// Sets the x87 unit to round to its full 64-bit significand for as long as it
// lives. Linux starts a process that way; Windows starts it at 53 bits and
// leaves the reset to the start-up code of the program, and a library may
// change it later, so it is set wherever the extended result is needed.
class ExtendedPrecision {
  public:
    ExtendedPrecision() {
        __asm__ volatile("fnstcw %0" : "=m"(saved_) : : "memory");
        std::uint16_t extended = saved_ | 0x0300;
        __asm__ volatile("fldcw %0" : : "m"(extended) : "memory");
    }
    ~ExtendedPrecision() { __asm__ volatile("fldcw %0" : : "m"(saved_) : "memory"); }
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

  private:
    std::uint16_t saved_ = 0;
};

// Kept out of line so that none of its arithmetic moves to before the
// precision is set.
__attribute__((noinline)) EncodedPixel GreyInExtendedPrecision(std::uint8_t red, std::uint8_t green,
                                                               std::uint8_t blue) {
    // volatile keeps each step its own rounding; nothing may be fused or reordered.
    volatile long double tRed = static_cast<long double>(red) / 255.0L * kRedWeight;
    volatile long double tGreen = static_cast<long double>(green) / 255.0L * kGreenWeight;
    volatile long double tBlue = static_cast<long double>(blue) / 255.0L * kBlueWeight;
    volatile long double sum = (tRed + tGreen) + tBlue;
    volatile double d = static_cast<double>(sum);
    volatile long double v = static_cast<long double>(d) * 255.0L;
    return static_cast<EncodedPixel>(v);
}

}  // namespace

EncodedPixel GreyByExtendedArithmetic(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    ExtendedPrecision precision;
    return GreyInExtendedPrecision(red, green, blue);
}
#else
EncodedPixel GreyByExtendedArithmetic(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return GreyBySoftExtended(red, green, blue);
}
#endif

}  // namespace kestrin
