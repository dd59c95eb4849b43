/*
 * Holds the table of LVGL colour formats for versions 8 and 9 and answers questions about it.
 * LvglCfNamed turns a typed name into an LvglCf, LvglCfFor settles the one to use from the
 * options, and LvglFormatOf gives its row. From the row, PixelAt finds how a pixel is stored at a
 * given colour depth, and PixelBits, ValueFormatOf and StoresAlpha describe that storage to the
 * code that packs it. The table is constant and its order matters: rows are found by position, and
 * one test compares a range of enum values.
 */
#include "write/lvgl_formats.h"

#include <cctype>
#include <cstring>
#include <string>

namespace kestrin {

namespace {

using P = LvglPixel;

// In the order of LvglCf.
constexpr LvglFormat kFormats[] = {
    {LvglCf::Rgb565, "RGB565", 9, 0x12, P::Rgb565, 0, false, true, false},
    {LvglCf::Rgb565Swapped, "RGB565_SWAPPED", 9, 0x1B, P::Rgb565Swapped, 0, false, true, false},
    {LvglCf::Rgb565A8, "RGB565A8", 9, 0x14, P::Rgb565A8, 0, true, true, true},
    {LvglCf::Argb8565, "ARGB8565", 9, 0x13, P::Rgb565Alpha, 0, true, true, true},
    {LvglCf::Rgb888, "RGB888", 9, 0x0F, P::Bgr, 0, false, false, false},
    {LvglCf::Argb8888, "ARGB8888", 9, 0x10, P::Bgra, 0, true, false, true},
    {LvglCf::Xrgb8888, "XRGB8888", 9, 0x11, P::Bgrx, 0, false, false, false},
    {LvglCf::Argb8888Premultiplied, "ARGB8888_PREMULTIPLIED", 9, 0x1A, P::BgraPremultiplied, 0,
     true, false, true},
    {LvglCf::Al88, "AL88", 9, 0x15, P::GreyAlpha, 0, true, false, false},
    {LvglCf::L8, "L8", 9, 0x06, P::Grey, 0, false, false, false},
    {LvglCf::A1, "A1", 9, 0x0B, P::AlphaBits, 1, true, false, false},
    {LvglCf::A2, "A2", 9, 0x0C, P::AlphaBits, 2, true, false, false},
    {LvglCf::A4, "A4", 9, 0x0D, P::AlphaBits, 4, true, false, false},
    {LvglCf::A8, "A8", 9, 0x0E, P::AlphaBits, 8, true, false, false},
    {LvglCf::I1, "I1", 9, 0x07, P::IndexBits, 1, true, true, true},
    {LvglCf::I2, "I2", 9, 0x08, P::IndexBits, 2, true, true, true},
    {LvglCf::I4, "I4", 9, 0x09, P::IndexBits, 4, true, true, true},
    {LvglCf::I8, "I8", 9, 0x0A, P::IndexBits, 8, true, true, true},
    {LvglCf::Raw, "RAW", 9, 0x01, P::File, 0, false, false, false},
    {LvglCf::RawAlpha, "RAW_ALPHA", 9, 0x02, P::File, 0, false, false, false},
    {LvglCf::TrueColor, "TRUE_COLOR", 8, 4, P::Rgb565, 0, false, true, false},
    {LvglCf::TrueColorAlpha, "TRUE_COLOR_ALPHA", 8, 5, P::Rgb565Alpha, 0, true, true, false},
    // Keyed by alpha, which is read before it is dropped.
    {LvglCf::TrueColorChromaKeyed, "TRUE_COLOR_CHROMA_KEYED", 8, 6, P::Rgb565, 0, true, true,
     false},
    {LvglCf::Indexed1Bit, "INDEXED_1BIT", 8, 7, P::IndexBits, 1, true, true, false},
    {LvglCf::Indexed2Bit, "INDEXED_2BIT", 8, 8, P::IndexBits, 2, true, true, false},
    {LvglCf::Indexed4Bit, "INDEXED_4BIT", 8, 9, P::IndexBits, 4, true, true, false},
    {LvglCf::Indexed8Bit, "INDEXED_8BIT", 8, 10, P::IndexBits, 8, true, true, false},
    {LvglCf::Alpha1Bit, "ALPHA_1BIT", 8, 11, P::AlphaBits, 1, true, false, false},
    {LvglCf::Alpha2Bit, "ALPHA_2BIT", 8, 12, P::AlphaBits, 2, true, false, false},
    {LvglCf::Alpha4Bit, "ALPHA_4BIT", 8, 13, P::AlphaBits, 4, true, false, false},
    {LvglCf::Alpha8Bit, "ALPHA_8BIT", 8, 14, P::AlphaBits, 8, true, false, false},
    {LvglCf::Raw8, "RAW", 8, 1, P::File, 0, false, false, false},
    {LvglCf::RawAlpha8, "RAW_ALPHA", 8, 2, P::File, 0, false, false, false},
};

// LvglFormatOf indexes the table by the enum.
constexpr bool InCfOrder() {
    // Compares each row's Cf with its position, so a swapped, repeated or skipped row stops the
    // build instead of giving a wrong format at run time.
    int position = 0;
    for (const LvglFormat& format : kFormats) {
        if (static_cast<int>(format.Cf) != position++) {
            return false;
        }
    }
    // Catches rows missing from the end, which the loop can't see. It relies on RawAlpha8 being
    // the last enumerator: one added after it has to be named here.
    return static_cast<int>(LvglCf::RawAlpha8) + 1 == position;
}
static_assert(InCfOrder(), "kFormats has one row per LvglCf, in its order");

// "A, B or C": the names of `version`'s formats in the table's order, or
// only of those that --premultiply applies to.
std::string NamesOf(int version, bool premultiplies = false) {
    std::string names;
    const char* last = nullptr;
    for (const LvglFormat& format : kFormats) {
        if (format.Version != version || (premultiplies && !format.Premultiplies)) {
            continue;
        }
        // `last` trails one name behind, so that the final name is still in hand when the loop
        // ends and can get " or " in place of a comma. For A, B and C, `names` is empty, then "A",
        // then "A, B", and the result is "A, B or C".
        if (last != nullptr) {
            names += names.empty() ? "" : ", ";
            names += last;
        }
        last = format.Name;
    }
    // With a single match `names` is still empty and that name is returned alone; with none the
    // result is an empty string.
    if (last == nullptr || names.empty()) {
        return last == nullptr ? names : last;
    }
    return names + " or " + last;
}

// Only `a` is raised to upper case, so `b` has to be in capitals already, as the names in kFormats
// are.
bool SameIgnoringCase(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast matters: toupper is undefined for a negative char, which a non-ASCII byte may
        // be.
        if (std::toupper(static_cast<unsigned char>(a[i])) != b[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Indexes without a range check; `cf` must be a real enumerator, which InCfOrder guarantees to
// have its row.
const LvglFormat& LvglFormatOf(LvglCf cf) {
    return kFormats[static_cast<std::size_t>(cf)];
}

// The version is part of the key, because RAW and RAW_ALPHA are in the table twice: "raw" gives
// Raw for version 9 and Raw8 for version 8. An unknown name, or one of the other version, gives
// nullopt.
std::optional<LvglCf> LvglCfNamed(std::string_view name, int version) {
    for (const LvglFormat& format : kFormats) {
        if (format.Version == version && SameIgnoringCase(name, format.Name)) {
            return format.Cf;
        }
    }
    return std::nullopt;
}

const char* LvglCfNames(int version) {
    // Static, so the pointers handed out stay valid after the return. Both lists are built on the
    // first call, whichever version it asks for.
    static const std::string kNames8 = NamesOf(8);
    static const std::string kNames9 = NamesOf(9);
    // Any version other than 8 gets the list of version 9.
    return version == 8 ? kNames8.c_str() : kNames9.c_str();
}

const char* LvglPremultipliedCfNames() {
    static const std::string kNames = NamesOf(9, true);
    return kNames.c_str();
}

// A format named in the options wins; `opaque` decides only when there is none. Version 9 then
// takes RGB565 for an opaque picture and ARGB8888 for one with transparency.
LvglCf LvglCfFor(const LvglOptions& options, bool opaque) {
    if (options.Version == 8) {
        // Returns before the premultiply step, which concerns only a version 9 format.
        return options.Cf ? *options.Cf : opaque ? LvglCf::TrueColor : LvglCf::TrueColorAlpha;
    }
    const LvglCf cf = options.Cf ? *options.Cf : opaque ? LvglCf::Rgb565 : LvglCf::Argb8888;
    // LVGL names ARGB8888's premultiplied form a format of its own.
    return options.Premultiply && cf == LvglCf::Argb8888 ? LvglCf::Argb8888Premultiplied : cf;
}

bool LvglPremultiplied(const LvglOptions& options, const LvglFormat& format) {
    // The first test holds even without the option, as ARGB8888_PREMULTIPLIED can be asked for by
    // name. The second covers formats that keep their own name when premultiplied, such as
    // ARGB8565.
    return format.Pixel == P::BgraPremultiplied || (options.Premultiply && format.Premultiplies);
}

// The range takes in TrueColor, TrueColorAlpha and TrueColorChromaKeyed, which are neighbours in
// the enum. An enumerator put between them would be counted as well.
bool HasLayoutPerDepth(const LvglFormat& format) {
    return format.Version == 8 && format.Cf >= LvglCf::TrueColor &&
           format.Cf <= LvglCf::TrueColorChromaKeyed;
}

// For the version 8 true colour formats the depth decides the pixel; for the others it is ignored
// and the row's own pixel is returned.
LvglPixel PixelAt(const LvglFormat& format, LvglColorDepth depth) {
    if (!HasLayoutPerDepth(format)) {
        return format.Pixel;
    }
    // The chroma keyed format counts as having no alpha here: its pixels hold colour alone, so at
    // 16 bits it is stored as plain Rgb565.
    const bool alpha = format.Cf == LvglCf::TrueColorAlpha;
    switch (depth) {
        case LvglColorDepth::Depth8:
            return alpha ? P::Rgb332Alpha : P::Rgb332;
        case LvglColorDepth::Depth16:
            return alpha ? P::Rgb565Alpha : P::Rgb565;
        case LvglColorDepth::Depth16Swap:
            return alpha ? P::Rgb565SwappedAlpha : P::Rgb565Swapped;
        case LvglColorDepth::Depth32:
            return alpha ? P::Bgra : P::Bgrx;
    }
    // Reached only by a value outside the enumerators; the switch returns for the four depths.
    return format.Pixel;
}

// `bits` counts only for AlphaBits and IndexBits, whose width comes from the table row; the other
// pixels have a fixed size. A row of 10 pixels is 240 bits as Bgr but 20 as two-bit indexes, so a
// caller has to round up to whole bytes.
int PixelBits(LvglPixel pixel, int bits) {
    switch (pixel) {
        case P::Rgb565:
        case P::Rgb565Swapped:
        // Only the colour is counted: LVGL keeps this format's alpha in a plane of its own after
        // the colours, so those 8 bits a pixel have to be added apart.
        case P::Rgb565A8:
        case P::Rgb332Alpha:
        case P::GreyAlpha:
            return 16;
        case P::Rgb565Alpha:
        case P::Rgb565SwappedAlpha:
        case P::Bgr:
            return 24;
        case P::Bgrx:
        case P::Bgra:
        case P::BgraPremultiplied:
            return 32;
        case P::AlphaBits:
        case P::IndexBits:
            return bits;
        case P::Rgb332:
        case P::Grey:
        case P::File:
            return 8;
    }
    return 8;
}

// Gives the format of the colour value alone. Swapped bytes and an added alpha make no difference
// to it, so the five RGB565 pixels share one answer.
PixelFormat ValueFormatOf(LvglPixel pixel) {
    switch (pixel) {
        case P::Rgb565:
        case P::Rgb565Swapped:
        case P::Rgb565A8:
        case P::Rgb565Alpha:
        case P::Rgb565SwappedAlpha:
            return PixelFormat::Rgb565;
        case P::Rgb332:
        case P::Rgb332Alpha:
            return PixelFormat::Rgb332;
        case P::GreyAlpha:
        case P::Grey:
            return PixelFormat::Grey8;
        case P::AlphaBits:
            return PixelFormat::Alpha8;
        case P::File:
            return PixelFormat::File;
        // Takes in the Bgr family and also IndexBits, whose colours belong to the palette and not
        // to the pixel.
        default:
            return PixelFormat::Rgb888;
    }
}

// Asks whether alpha is stored beside a colour or grey value. AlphaBits therefore gives false:
// alpha is the only value it has. Bgrx gives false too, although it is as wide as Bgra.
bool StoresAlpha(LvglPixel pixel) {
    switch (pixel) {
        case P::Rgb565A8:
        case P::Rgb565Alpha:
        case P::Rgb565SwappedAlpha:
        case P::Rgb332Alpha:
        case P::Bgra:
        case P::BgraPremultiplied:
        case P::GreyAlpha:
            return true;
        default:
            return false;
    }
}

}  // namespace kestrin
