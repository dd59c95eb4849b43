/*
 * Holds the command line's options as one table of rows that carry their names, help text, limits
 * and effects. A row's Set takes an OptionValue, writes it into ParsedArguments and returns an
 * empty string, or returns the message that refuses it. Choice options get their names from small
 * arrays of names and values, and Set takes the chosen index back to the same array. Options that
 * bear on one another are only recorded here, some with a flag that they were given, because the
 * others may still follow on the command line. The functions at the end give other code read
 * access to the table.
 */
#include "option_table.h"

#include <cstddef>
#include <optional>

#include "array_name.h"
#include "option_values.h"
#include "state/lvgl_options.h"
#include "write/lvgl_formats.h"

namespace kestrin::cli {

namespace {

// A value an option takes by name, and what it stands for.
template <typename T>
struct NamedValue {
    // Points to a string literal in each array below, so it stays valid for the whole run.
    const char* Name;
    T Value;
};

template <typename T, std::size_t N>
std::vector<std::string> NamesOf(const NamedValue<T> (&values)[N]) {
    std::vector<std::string> names;
    for (const NamedValue<T>& value : values) {
        names.emplace_back(value.Name);
    }
    return names;
}

// The value goes straight into AllFrames, hence a bool rather than an enumeration.
constexpr NamedValue<bool> kFrames[] = {{"first", false}, {"all", true}};
// Taken by name and not as a number with limits, since a range from 90 to 270 would also let 100
// through.
constexpr NamedValue<int> kRotations[] = {{"90", 90}, {"180", 180}, {"270", 270}};
// The values are pointers to members, so one setter can serve both axes by setting whichever flag
// the name selects.
constexpr NamedValue<bool PictureOptions::*> kAxes[] = {{"h", &PictureOptions::FlipHorizontal},
                                                        {"v", &PictureOptions::FlipVertical}};
constexpr NamedValue<Fit> kFits[] = {
    {"contain", Fit::Contain}, {"cover", Fit::Cover}, {"stretch", Fit::Stretch}};
constexpr NamedValue<ResizeFilter> kFilters[] = {{"box", ResizeFilter::Box},
                                                 {"nearest", ResizeFilter::Nearest},
                                                 {"triangle", ResizeFilter::Triangle},
                                                 {"lanczos3", ResizeFilter::Lanczos3}};
constexpr NamedValue<Dither> kDithers[] = {{"none", Dither::None},
                                           {"floyd-steinberg", Dither::FloydSteinberg},
                                           {"atkinson", Dither::Atkinson},
                                           {"bayer4", Dither::Bayer4},
                                           {"bayer8", Dither::Bayer8}};
constexpr NamedValue<BitOrder> kOrders[] = {{"msb", BitOrder::Msb}, {"lsb", BitOrder::Lsb}};
constexpr NamedValue<CodeStyle> kStyles[] = {{"arduino", CodeStyle::Arduino},
                                             {"c", CodeStyle::C},
                                             {"each", CodeStyle::Each},
                                             {"xbm", CodeStyle::Xbm}};
// Numbered on its own: index 1 is Rgb888 here, whatever place that format has in kPixelFormats.
constexpr NamedValue<PixelFormat> kPaletteFormats[] = {{"rgb565", PixelFormat::Rgb565},
                                                       {"rgb888", PixelFormat::Rgb888}};
// The index is not the version: index 0 stands for 9 and index 1 for 8.
constexpr NamedValue<int> kLvglVersions[] = {{"9", 9}, {"8", 8}};
constexpr NamedValue<LvglCompression> kCompressions[] = {
    {"none", LvglCompression::None}, {"rle", LvglCompression::Rle}, {"lz4", LvglCompression::Lz4}};
// Names rather than numbers, because 16 and 16swap share a number and differ only in the suffix.
constexpr NamedValue<LvglColorDepth> kDepths[] = {{"8", LvglColorDepth::Depth8},
                                                  {"16", LvglColorDepth::Depth16},
                                                  {"16swap", LvglColorDepth::Depth16Swap},
                                                  {"32", LvglColorDepth::Depth32}};

// The engine's formats in the order of its table, the order in which they
// are named: those of --format, or the panels of --panel.
const std::vector<PixelFormat>& PixelFormats(bool panels) {
    // Both lists are built on the first call and live until the program ends, so the returned
    // reference stays valid. As local statics they are also ready when kRows calls this function
    // during its own initialisation.
    static const auto made = [](bool panel) {
        std::vector<PixelFormat> all;
        for (const PixelFormatTraits& traits : kPixelFormats) {
            // Each format lands in exactly one of the two lists, so index 0 of the panel list is
            // the first panel and not the first entry of the whole table.
            if (IsPanel(traits.Format) == panel) {
                all.push_back(traits.Format);
            }
        }
        return all;
    };
    static const std::vector<PixelFormat> formats = made(false);
    static const std::vector<PixelFormat> panelFormats = made(true);
    return panels ? panelFormats : formats;
}

// Walks the very list that the setters of --format and --panel index, so name i belongs to
// PixelFormats(panels)[i]. Sorting or filtering the names here alone would make those options
// choose a wrong format.
std::vector<std::string> PixelFormatNames(bool panels) {
    std::vector<std::string> names;
    for (const PixelFormat format : PixelFormats(panels)) {
        names.emplace_back(PixelFormatName(format));
    }
    return names;
}

// LVGL 9's colour formats, then those of LVGL 8 that 9 does not name: which
// of them a run takes depends on --lvgl, wherever it stands.
std::vector<std::string> LvglCfNamesOfBoth() {
    std::vector<std::string> names;
    // Counts through the enumeration by number, which needs its values to run from 0 without gaps
    // and RawAlpha8 to be the last. A format added after RawAlpha8 would be left out of the
    // choices until this bound is moved.
    for (int i = 0; i <= static_cast<int>(LvglCf::RawAlpha8); ++i) {
        const std::string name = LvglFormatOf(static_cast<LvglCf>(i)).Name;
        bool known = false;
        // The help lists RAW and RAW_ALPHA for both versions; a name met again is dropped, so it
        // keeps its first place and appears once. The search is linear, which is enough for a list
        // this short.
        for (const std::string& taken : names) {
            known = known || taken == name;
        }
        if (!known) {
            names.push_back(name);
        }
    }
    return names;
}

using G = OptionGroup;
using K = ArgumentKind;
using P = ParsedArguments;
using V = OptionValue;

// In the order of --help, group by group.
const std::vector<OptionRow> kRows = {
    // Output
    {.Long = "binary",
     .Label = "Raw file",
     .Short = 'b',
     .Group = G::Output,
     .Help = "raw binary output (.dat)",
     .Set =
         [](P& p, const V&) {
             // Shares headerMode with --header below, so of the two the setter that runs last
             // decides.
             p.Line.headerMode = false;
             return std::string();
         }},
    {.Long = "header",
     .Label = "C header",
     .Short = 'H',
     .Group = G::Output,
     .Help = "C header output (.h) [default]",
     .Undoes = "binary",
     .Set =
         [](P& p, const V&) {
             // Writes the default again, which matters only after --binary; Undoes tells readers
             // of the table about that pair.
             p.Line.headerMode = true;
             return std::string();
         }},
    {.Long = "output",
     .Label = "Output file",
     .Short = 'o',
     .Argument = "FILE",
     .Group = G::Output,
     .Help = "write the output to FILE ('-': standard output, no log);\n"
             "never one of the inputs",
     .Kind = K::File,
     .Set =
         [](P& p, const V& v) {
             // Reads the first character, so Text must not be null for an option with an argument.
             // A lone "-" passes and is stored like any other path. The messages are wrapped in
             // std::string because all returns of a lambda must have the same type for it to be
             // deduced.
             if (*v.Text == '\0') {
                 return std::string("the output FILE is empty");
             }
             p.Line.outputPath = v.Text;
             return std::string();
         }},
    {.Long = "array-name",
     .Label = "Array name",
     .Short = 'n',
     .Argument = "NAME",
     .Group = G::Output,
     .Help = "the header's array name (a C identifier) [bitmaps]",
     .Kind = K::Text,
     .Default = "bitmaps",
     .Set =
         [](P& p, const V& v) {
             // Checked before anything is stored, so a refused name leaves both fields as they
             // were.
             if (!IsValidArrayName(v.Text)) {
                 return Quoted(v.Text) +
                        " is no array name: a C identifier is needed that is no keyword of C or "
                        "C++";
             }
             p.Line.arrayName = v.Text;
             // Tells a chosen name from the default one: with "-n bitmaps" the name is the same as
             // without the option, but this flag is set.
             p.Line.arrayNameGiven = true;
             return std::string();
         }},
    {.Long = "style",
     .Label = "Code style",
     .Argument = "STYLE",
     .Group = G::Output,
     .Help = "the header's code: arduino [default], c, each or xbm",
     .Kind = K::Choice,
     .Choices = NamesOf(kStyles),
     .AnyCase = true,
     .Default = "arduino",
     .Set =
         [](P& p, const V& v) {
             // The index comes from NamesOf(kStyles): "each" is name 2 and so picks kStyles[2],
             // CodeStyle::Each.
             p.Line.layout.Style = kStyles[v.Choice].Value;
             // Set for the default too, so "--style arduino" can be told from no --style at all.
             p.GivenOptions.style = true;
             return std::string();
         }},
    {.Long = "words",
     .Label = "16-bit words",
     .Group = G::Output,
     .Help = "--style c or each with rgb565: uint16_t elements",
     .Set =
         [](P& p, const V&) {
             // Recorded without a look at the style or the pixel format, as --style and --format
             // may come later on the command line.
             p.Line.layout.Words = true;
             return std::string();
         }},

    // Pixels
    {.Long = "mono",
     .Label = "Grey bytes",
     .Short = 'm',
     .Group = G::Pixels,
     .Help = "one grey byte per pixel (--format grey8)",
     .SameAs = "format",
     .SameAsValue = "grey8"},
    {.Long = "color",
     .Label = "Colour bytes",
     .Short = 'c',
     .Group = G::Pixels,
     .Help = "R, G, B bytes per pixel (--format rgb888) [default]",
     .SameAs = "format",
     .SameAsValue = "rgb888"},
    {.Long = "format",
     .Label = "Pixel format",
     .Short = 'f',
     .Argument = "FORMAT",
     .Group = G::Pixels,
     .Help = "the bytes of a pixel, FORMAT one of:\n"
             "  rgb888    3 bytes: red, green, blue [default]\n"
             "  grey8     1 byte: the grey value\n"
             "  rgb565    2 bytes: 5-6-5 bits of red, green, blue, high byte first\n"
             "  rgb565le  2 bytes: the same, low byte first\n"
             "  rgb332    1 byte: 3-3-2 bits of red, green, blue\n"
             "  mono1     1 bit: set where the grey value is 128 or more;\n"
             "            8 pixels a byte, leftmost highest, rows start a byte\n"
             "  grey4     4 bits: the nearest of 16 grey levels, packed as mono1\n"
             "  grey2     2 bits: the nearest of 4 grey levels, packed as mono1\n"
             "  alpha8    1 byte: the alpha value (255 without alpha)\n"
             "  alpha1    1 bit: set where alpha is 128 or more, packed as mono1\n"
             "  file      the input file's own bytes, undecoded\n"
             "  indexN    N = 1, 2, 4 or 8 bits: an entry in a palette of 2^N\n"
             "            colours, packed as mono1, after the palette",
     .Kind = K::Choice,
     .Choices = PixelFormatNames(false),
     .AnyCase = true,
     .Default = "rgb888",
     .RefusedAs = "unknown FORMAT",
     .Set =
         [](P& p, const V& v) {
             // The --mono and --color rows have no setter of their own; their SameAs pair leads to
             // this row with grey8 or rgb888. The index counts within the list without panels, the
             // one .Choices was made from.
             p.Line.format = PixelFormats(false)[static_cast<std::size_t>(v.Choice)];
             // This option and --panel write the same format field; their separate flags keep a
             // record of which was used, even when both were.
             p.GivenOptions.format = true;
             return std::string();
         }},
    {.Long = "panel",
     .Argument = "NAME",
     .Group = G::Pixels,
     .Help = "an e-paper colour panel's bytes, each pixel the nearest ink;\n"
             "rows start a byte, leftmost pixel highest, padded white:\n"
             "  bw        1 bit: black 0, white 1\n"
             "  bwr       black, white, red: the black plane, then the red one,\n"
             "            1 bit each, 0 = ink, 1 = white (GxEPD2 drawImage)\n"
             "  bwy       black, white, yellow: the same\n"
             "  bwry      2 bits: black 0, white 1, yellow 2, red 3\n"
             "  acep7     4 bits: black 0, white 1, green 2, blue 3, red 4,\n"
             "            yellow 5, orange 6 (7-colour ACeP)\n"
             "  spectra6  4 bits: black 0, white 1, yellow 2, red 3, blue 5, green 6",
     .Kind = K::Choice,
     .Choices = PixelFormatNames(true),
     .AnyCase = true,
     .RefusedAs = "unknown --panel NAME",
     .Set =
         [](P& p, const V& v) {
             // The argument must be true here as in .Choices above. With false the same index
             // would pick an ordinary format instead of a panel.
             p.Line.format = PixelFormats(true)[static_cast<std::size_t>(v.Choice)];
             p.GivenOptions.panel = true;
             return std::string();
         }},
    {.Long = "invert",
     .Label = "Invert",
     .Group = G::Pixels,
     .Help = "mono1, grey2, grey4: every stored level flipped",
     .Set =
         [](P& p, const V&) {
             // Sets rather than toggles, so giving the option twice is the same as giving it once.
             p.Line.invert = true;
             return std::string();
         }},
    {.Long = "bit-order",
     .Label = "Bit order",
     .Argument = "ORDER",
     .Group = G::Pixels,
     .Help = "mono1, grey2, grey4, alpha1, index1/2/4: msb (leftmost pixel highest)\n"
             "[default] or lsb (leftmost lowest)",
     .Kind = K::Choice,
     .Choices = NamesOf(kOrders),
     .AnyCase = true,
     .Default = "msb",
     .Set =
         [](P& p, const V& v) {
             // Index 0 is msb and index 1 is lsb, as in kOrders.
             p.Line.layout.Order = kOrders[v.Choice].Value;
             // With --pages the order is lsb unless msb was asked for. Order alone cannot show
             // that, since msb is also the plain default, so "--bit-order msb" has to leave this
             // mark.
             p.Line.layout.OrderGiven = true;
             return std::string();
         }},
    {.Long = "pages",
     .Label = "Vertical pages",
     .Group = G::Pixels,
     .Help = "mono1, alpha1: vertical pages of 8 rows (SSD1306 buffers),\n"
             "lsb first unless --bit-order says msb",
     .Set =
         [](P& p, const V&) {
             // Leaves Order alone. Changing it to lsb here would overwrite a --bit-order msb that
             // came earlier and make the result depend on the order of the options.
             p.Line.layout.Pages = true;
             return std::string();
         }},
    {.Long = "palette",
     .Label = "Palette entries",
     .Argument = "FORMAT",
     .Group = G::Pixels,
     .Help = "indexN: rgb565 [default] or rgb888 entries",
     .Kind = K::Choice,
     .Choices = NamesOf(kPaletteFormats),
     .AnyCase = true,
     .Default = "rgb565",
     .Set =
         [](P& p, const V& v) {
             // Stores the entries' format only; the pixel format stays what --format made it.
             p.Line.layout.PaletteFormat = kPaletteFormats[v.Choice].Value;
             p.GivenOptions.palette = true;
             return std::string();
         }},
    {.Long = "palette-colors",
     .Argument = "LIST",
     .Group = G::Pixels,
     .Help = "indexN, LVGL 9's I1-I8: the palette's first entries,\n"
             "RRGGBB,RRGGBB,... (2 to 2^N colours), the only ones\n"
             "chosen; the other entries 0",
     .Kind = K::Text,
     .Set =
         [](P& p, const V& v) {
             // An empty optional means that the list could not be read; nothing has been stored at
             // that point.
             std::optional<std::vector<std::uint32_t>> colours = ParseColourList(v.Text);
             if (!colours) {
                 // The message gives the widest limit, 256 colours, which is 2^8 for index8. The
                 // limit for a smaller N, such as 16 for index4, depends on --format, which may
                 // not have been read yet.
                 return "--palette-colors " + Quoted(v.Text) +
                        ": 2 to 256 colours RRGGBB in hexadecimal, separated by commas";
             }
             // The list is not used again here, so its storage is handed over instead of copied.
             p.Line.picture.PaletteColours = std::move(*colours);
             p.GivenOptions.paletteColours = true;
             return std::string();
         }},

    // LVGL images: taken as given, resolved once every option is read.
    {.Long = "lvgl",
     .Label = "LVGL version",
     .Argument = "VERSION",
     .Group = G::LvglImages,
     .Help = "9 or 8: a C file of LVGL image descriptors (.c), or with -b\n"
             "one LVGL .bin file of one picture",
     .Kind = K::Choice,
     .Choices = NamesOf(kLvglVersions),
     .Set =
         [](P& p, const V& v) {
             // Stores the version itself, 9 or 8, and not the index of the name.
             p.Line.lvglArguments.Version = kLvglVersions[v.Choice].Value;
             return std::string();
         }},
    {.Long = "cf",
     .Label = "LVGL colour format",
     .Argument = "NAME",
     .Group = G::LvglImages,
     .Help = "LVGL's colour format, as LVGL names it: RGB565, RGB565_SWAPPED,\n"
             "RGB565A8, ARGB8565 (for GPU renderers: LVGL 9.5's software\n"
             "renderer cannot draw it), RGB888, ARGB8888, XRGB8888,\n"
             "ARGB8888_PREMULTIPLIED, AL88, L8, A1-A8, I1-I8, RAW, RAW_ALPHA (9);\n"
             "TRUE_COLOR, TRUE_COLOR_ALPHA, TRUE_COLOR_CHROMA_KEYED,\n"
             "INDEXED_1BIT-8BIT, ALPHA_1BIT-8BIT, RAW, RAW_ALPHA (8) [RGB565 or\n"
             "TRUE_COLOR where every pixel is opaque, else ARGB8888 or\n"
             "TRUE_COLOR_ALPHA]",
     // Checked against --lvgl's version once every option is read.
     .Kind = K::Text,
     .Choices = LvglCfNamesOfBoth(),
     .AnyCase = true,
     .Set =
         [](P& p, const V& v) {
             // Only an empty name is refused at this point: TRUE_COLOR, a name of version 8,
             // passes even after "--lvgl 9". The row's Choices serve as a list of known names for
             // readers of the table, while its kind stays text.
             if (*v.Text == '\0') {
                 return std::string("the --cf NAME is empty");
             }
             p.Line.lvglArguments.Cf = v.Text;
             return std::string();
         }},
    {.Long = "premultiply",
     .Group = G::LvglImages,
     .Help = "LVGL 9: colours multiplied by alpha, LVGL's premultiplied flag set:\n"
             "ARGB8888 (the default where a pixel is not opaque) becomes\n"
             "ARGB8888_PREMULTIPLIED; RGB565A8, ARGB8565 and I1-I8 (their\n"
             "palettes) keep their format",
     .Set =
         [](P& p, const V&) {
             // Keeps the wish apart from Cf, because which format it leads to depends on --cf and
             // on whether the picture has pixels that are not opaque.
             p.Line.lvglArguments.Premultiply = true;
             return std::string();
         }},
    {.Long = "stride-align",
     .Label = "Row alignment",
     .Argument = "N",
     .Group = G::LvglImages,
     .Help = "LVGL 9: each row's bytes a multiple of N (1 to 64) [1]",
     .Kind = K::Number,
     .Minimum = 1,
     .Maximum = 64,
     .Offered = {"1", "2", "4", "8", "16", "32", "64"},
     .Default = "1",
     .Set =
         [](P& p, const V& v) {
             // Relies on the row's Minimum and Maximum having been applied, as no range check is
             // made here. Offered is only a selection: 3 lies between 1 and 64 although it is not
             // in that list.
             p.Line.lvglArguments.StrideAlign = v.Number;
             return std::string();
         }},
    {.Long = "compress",
     .Label = "Compression",
     .Argument = "METHOD",
     .Group = G::LvglImages,
     .Help = "LVGL 9: none [default], rle or lz4",
     .Kind = K::Choice,
     .Choices = NamesOf(kCompressions),
     .Default = "none",
     .Set =
         [](P& p, const V& v) {
             // kCompressions and .Choices share their order, so "lz4", name 2, gives
             // LvglCompression::Lz4.
             p.Line.lvglArguments.Compression = kCompressions[v.Choice].Value;
             return std::string();
         }},
    {.Long = "color-depth",
     .Label = "LVGL colour depth",
     .Argument = "D",
     .Group = G::LvglImages,
     .Help = "LVGL 8 .bin: LV_COLOR_DEPTH 8, 16 [default], 16swap or 32",
     .Kind = K::Choice,
     .Choices = NamesOf(kDepths),
     .Default = "16",
     .Set =
         [](P& p, const V& v) {
             // "16swap" is name 2 and gives Depth16Swap; a setter that read a number could not
             // tell it from "16".
             p.Line.lvglArguments.ColorDepth = kDepths[v.Choice].Value;
             return std::string();
         }},

    // Pictures
    {.Long = "background",
     .Label = "Background colour",
     .Argument = "RRGGBB",
     .Group = G::Pictures,
     .Help = "the colour under transparent pixels [000000]",
     .Kind = K::Text,
     .Default = "000000",
     .Set =
         [](P& p, const V& v) {
             // The result is optional because 0 is a colour: "000000" yields a value of 0, which
             // must not be taken for a failure. The test below asks whether there is a value, not
             // whether it is zero.
             const std::optional<std::uint32_t> colour = ParseColour(v.Text);
             if (!colour) {
                 return "--background " + Quoted(v.Text) +
                        ": a colour RRGGBB in hexadecimal is needed";
             }
             p.Line.picture.Background = *colour;
             // Marks a background that was asked for, even if it is the default black.
             p.GivenOptions.background = true;
             return std::string();
         }},
    {.Long = "frames",
     .Label = "GIF frames",
     .Argument = "WHICH",
     .Group = G::Pictures,
     .Help = "first [default] or all frames of an animated GIF",
     .Kind = K::Choice,
     .Choices = NamesOf(kFrames),
     .AnyCase = true,
     .Default = "first",
     .Set =
         [](P& p, const V& v) {
             // "first" stores false, the same as no option, so the flag below is what shows that
             // --frames was given.
             p.Line.picture.AllFrames = kFrames[v.Choice].Value;
             p.GivenOptions.frames = true;
             return std::string();
         }},
    {.Long = "rotate",
     .Label = "Rotation",
     .Argument = "DEGREES",
     .Group = G::Pictures,
     .Help = "90, 180 or 270, clockwise",
     .Kind = K::Choice,
     .Choices = NamesOf(kRotations),
     .AnyCase = true,
     .Set =
         [](P& p, const V& v) {
             // A second --rotate replaces the first and is not added to it: 90 given twice stays
             // 90.
             p.Line.picture.RotateDegrees = kRotations[v.Choice].Value;
             return std::string();
         }},
    {.Long = "flip",
     .Label = "Mirror",
     .Argument = "AXIS",
     .Group = G::Pictures,
     .Help = "h (left to right) or v (top to bottom); both may be given",
     .Kind = K::Choice,
     .Choices = NamesOf(kAxes),
     .Set =
         [](P& p, const V& v) {
             // The index and .Value bind before .*, so this picks the member pointer first and
             // then applies it to the picture. "v" is name 1 and sets FlipVertical. A flag is
             // never cleared here, which lets h and v add up, and giving one of them twice does
             // not undo it.
             p.Line.picture.*kAxes[v.Choice].Value = true;
             return std::string();
         }},
    {.Long = "resize",
     .Label = "Size",
     .Argument = "SIZE",
     .Group = G::Pictures,
     .Help = "WxH, Wx or xH (1 to 16384); a missing side keeps the aspect",
     .Kind = K::Text,
     .Set =
         [](P& p, const V& v) {
             // ParseResize writes the sides into the picture options itself and returns false for
             // a text it refuses. One side may be missing, as in "320x"; the size of the picture
             // that would give the other is not known here.
             if (!ParseResize(v.Text, p.Line.picture)) {
                 return "--resize " + Quoted(v.Text) + ": WxH, Wx or xH, each side 1 to 16384";
             }
             return std::string();
         }},
    {.Long = "fit",
     .Label = "Fitting",
     .Argument = "FIT",
     .Group = G::Pictures,
     .Help = "with WxH: contain [default], cover or stretch",
     .Kind = K::Choice,
     .Choices = NamesOf(kFits),
     .AnyCase = true,
     .Default = "contain",
     .Set =
         [](P& p, const V& v) {
             // The fit bears on a size with both sides, and --resize may still follow, so the two
             // are not compared here.
             p.Line.picture.ResizeFit = kFits[v.Choice].Value;
             p.GivenOptions.fit = true;
             return std::string();
         }},
    {.Long = "filter",
     .Label = "Scaling filter",
     .Argument = "FILTER",
     .Group = G::Pictures,
     .Help = "box [default], nearest, triangle or lanczos3; where the\n"
             "picture is enlarged the default is triangle",
     .Kind = K::Choice,
     .Choices = NamesOf(kFilters),
     .AnyCase = true,
     .Default = "box",
     .Set =
         [](P& p, const V& v) {
             p.Line.picture.Filter = kFilters[v.Choice].Value;
             // The default depends on the picture: box, but triangle where it is enlarged. The
             // flag separates "--filter box" from no filter given, which the value alone would
             // not.
             p.GivenOptions.filter = true;
             return std::string();
         }},
    {.Long = "gamma-resize",
     .Group = G::Pictures,
     .Help = "resize the stored values as they are, not their light",
     .Set =
         [](P& p, const V&) {
             // Off unless given; there is no option in the table that turns it off again.
             p.Line.picture.GammaResize = true;
             return std::string();
         }},
    {.Long = "threshold",
     .Label = "Threshold",
     .Argument = "T",
     .Group = G::Pictures,
     .Help = "mono1: the bit is set where grey >= T (0 to 255) [128]",
     .Kind = K::Number,
     .Minimum = 0,
     .Maximum = 255,
     .Default = "128",
     .Set =
         [](P& p, const V& v) {
             // Both ends of the range are real settings: with 0 each grey value reaches the
             // threshold and every bit is set, with 255 only pure white does. As 0 and the default
             // 128 are valid values, the flag below is what shows that the option was given.
             p.Line.picture.Threshold = v.Number;
             p.GivenOptions.threshold = true;
             return std::string();
         }},
    {.Long = "dither",
     .Label = "Dithering",
     .Argument = "METHOD",
     .Group = G::Pictures,
     .Help = "none [default], floyd-steinberg, atkinson, bayer4 or bayer8\n"
             "(mono1, grey2, grey4, rgb565, rgb565le, rgb332, indexN, --panel;\n"
             "LVGL's RGB565, RGB332 and palette formats)",
     .Kind = K::Choice,
     .Choices = NamesOf(kDithers),
     .AnyCase = true,
     .Default = "none",
     .Set =
         [](P& p, const V& v) {
             // No flag is kept, so "--dither none" leaves the same state as leaving the option
             // out.
             p.Line.picture.DitherMethod = kDithers[v.Choice].Value;
             return std::string();
         }},
    {.Long = "preview",
     .Label = "Preview file",
     .Argument = "FILE.png",
     .Group = G::Pictures,
     .Help = "also write a PNG of what the display will show (not an input\n"
             "or the output)",
     .Kind = K::PngFile,
     .Set =
         [](P& p, const V& v) {
             // Only emptiness can be judged here; the inputs and the output that the path must
             // differ from may not have been read yet.
             if (*v.Text == '\0') {
                 return std::string("the --preview FILE is empty");
             }
             p.Line.previewPath = v.Text;
             return std::string();
         }},
    {.Long = "preview-scale",
     .Label = "Preview scale",
     .Argument = "K",
     .Group = G::Pictures,
     .Help = "each pixel of the preview as a KxK block (1 to 16) [1]",
     .Kind = K::Number,
     .Minimum = 1,
     .Maximum = 16,
     .Default = "1",
     .Set =
         [](P& p, const V& v) {
             // The factor applies to both sides, so with 4 a picture of 100x50 gives a preview of
             // 400x200. The limits 1 and 16 stand in the row and are not tested again here.
             p.Line.previewScale = v.Number;
             p.GivenOptions.previewScale = true;
             return std::string();
         }},

    // Inputs and run
    {.Long = "files-from",
     .Label = "File list",
     .Argument = "LIST",
     .Group = G::InputsAndRun,
     .Help = "more input paths from LIST, one per line (blank lines\n"
             "skipped), after the FILEs; '-' reads standard input",
     .Kind = K::File,
     .Set =
         [](P& p, const V& v) {
             // Adds to the lists where --output replaces its path, so the option may be repeated
             // and the lists keep the order in which they were given.
             p.Line.fileLists.emplace_back(v.Text);
             return std::string();
         }},
    {.Long = "keep-going",
     .Label = "Keep going",
     .Short = 'k',
     .Group = G::InputsAndRun,
     .Help = "keep the output when some inputs were rejected (not\n"
             "when none was converted)",
     .Set =
         [](P& p, const V&) {
             // Shapes only how a run with rejected inputs ends; as the help says, a run that
             // converted nothing still leaves no output.
             p.Line.keepGoing = true;
             return std::string();
         }},
    {.Long = "dry-run",
     .Label = "Dry run",
     .Group = G::InputsAndRun,
     .Help = "decode and fit every picture, tell what would be written,\n"
             "write nothing",
     .Set =
         [](P& p, const V&) {
             // Independent of --quiet and of the output path, which keep their own fields.
             p.Line.dryRun = true;
             return std::string();
         }},
    {.Long = "quiet",
     .Label = "Quiet",
     .Short = 'q',
     .Group = G::InputsAndRun,
     .Help = "no log lines on stdout",
     .Set =
         [](P& p, const V&) {
             p.Line.quiet = true;
             return std::string();
         }},
    {.Long = "help",
     .Label = "Help",
     .Short = 'h',
     .Group = G::InputsAndRun,
     .Help = "show this help and exit",
     .Exits = true,
     .Set =
         [](P& p, const V&) {
             // One action field serves --help, --list-options and --version, so if several are
             // applied the last one stays. The setter only notes the action and Exits marks such
             // rows; the text itself is made elsewhere.
             p.Line.action = CommandLine::Action::kHelp;
             return std::string();
         }},
    {.Long = "list-options",
     .Label = "List options",
     .Group = G::InputsAndRun,
     .Help = "describe every option in JSON and exit",
     .Exits = true,
     .Set =
         [](P& p, const V&) {
             p.Line.action = CommandLine::Action::kListOptions;
             return std::string();
         }},
    {.Long = "version",
     .Label = "Version",
     .Short = 'V',
     .Group = G::InputsAndRun,
     .Help = "show the version and exit",
     .Exits = true,
     .Set =
         [](P& p, const V&) {
             p.Line.action = CommandLine::Action::kVersion;
             return std::string();
         }},
};

}  // namespace

// The headings appear both in --help and as "group" in the JSON, so a new wording changes both. A
// value outside the cases gives an empty text.
const char* GroupHeading(OptionGroup group) {
    switch (group) {
        case OptionGroup::Output:
            return "Output";
        case OptionGroup::Pixels:
            return "Pixels";
        case OptionGroup::LvglImages:
            return "LVGL images";
        case OptionGroup::Pictures:
            return "Pictures";
        case OptionGroup::InputsAndRun:
            return "Inputs and run";
    }
    return "";
}

// A view and not a copy. The table is const and never grows, so the span and pointers to its rows
// stay valid until the program ends. It is filled during static initialisation, so code that runs
// before main in another file must not count on it.
std::span<const OptionRow> OptionRows() {
    return kRows;
}

// Compares the whole long name without its leading dashes and with exact letter case: "format" is
// found, "--format", "Format" and "form" are not. The result is null for an unknown name, so
// callers have to test it, and otherwise points into the table, which keeps ownership.
const OptionRow* OptionNamed(std::string_view name) {
    for (const OptionRow& row : kRows) {
        if (name == row.Long) {
            return &row;
        }
    }
    return nullptr;
}

std::string Alternatives(const std::vector<std::string>& values) {
    std::string text;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) {
            // Only the last value is joined with "or": two values give "msb or lsb", three give
            // "contain, cover or stretch". A single value stands alone, and an empty list gives an
            // empty text.
            text += i + 1 == values.size() ? " or " : ", ";
        }
        text += values[i];
    }
    return text;
}

}  // namespace kestrin::cli
