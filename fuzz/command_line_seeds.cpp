/*
 * Builds the named inputs that the fuzzer starts from. Each seed is written as the arguments a
 * user would type plus picture contents, and InputFor encodes both into bytes. The fixed seeds
 * come first and cover formats, panels, dithering, frames, standard streams and failures, using a
 * few pictures from the first folder. After them, each entry of the given folders becomes a seed
 * under one of a short list of option sets taken in turn. Since the encoding uses option numbers,
 * the seeds have to be built again when the parser's table changes.
 */
#include "command_line_seeds.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "bitmap_builder.h"
#include "command_line_input.h"
#include "state/lvgl_options.h"
#include "state/pixel_format.h"
#include "write/lvgl_formats.h"

namespace kestrin::fuzzing {

namespace {

// Binary mode keeps the bytes as they are on systems that translate line ends. A file that cannot
// be opened gives an empty string, so a seed that uses it is still made, with an empty picture.
std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The list of folders must not be empty, and the first must hold the pictures named below. A
// folder that cannot be listed makes directory_iterator throw.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> CommandLineSeeds(
    const std::vector<std::string>& pictureFolders) {
    const std::filesystem::path folder(pictureFolders.front());
    const std::string rgba = Read(folder / "rgba.png");
    const std::string palette = Read(folder / "palette_trns.png");
    const std::string jpeg = Read(folder / "baseline.jpg");
    const std::string gif = Read(folder / "animated.gif");
    // Frames shown for 70 ms, not said, 0, 65530 ms and longer than 16 bits hold.
    const std::string delays = Read(folder / "delays.gif");
    const std::string bmp32 = Read(folder / "rgba32.bmp");
    const std::string rle = Read(folder / "rle8.bmp");
    // Built in memory, so the seeds that use it depend on no file.
    const std::vector<std::uint8_t> plainBytes =
        kestrin::testing::BuildBitmap(kestrin::testing::PatternBitmap(5, 3));
    const std::string plain(plainBytes.begin(), plainBytes.end());

    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> seeds;
    // Goes through InputFor, so an option or value must be spelled as that function expects: the
    // long name, with the value as the next string.
    auto add = [&seeds](const std::string& name, const std::vector<std::string>& arguments,
                        const std::vector<std::string>& pictures) {
        seeds.emplace_back(name, InputFor(arguments, pictures));
    };

    // No choices at all: the input starts with the separator, directly followed by the picture.
    add("plain-bitmap", {}, {plain});
    add("plain-bitmap-binary-mono", {"--binary", "--mono"}, {plain});
    // Tries each value a byte can hold and skips those without a name, so a new named format in
    // that range gets its two seeds without a change here.
    for (int i = 0; i < 256; ++i) {
        const std::string name(PixelFormatName(static_cast<PixelFormat>(i)));
        if (!name.empty()) {
            // The panels are formats of their own option.
            const std::string option =
                IsPanel(static_cast<PixelFormat>(i)) ? "--panel" : "--format";
            add("format-" + name, {option, name}, {rgba});
            add("format-" + name + "-binary", {"--binary", option, name}, {bmp32});
        }
    }
    for (const char* index : {"index1", "index2", "index4", "index8"}) {
        add(std::string("palette-") + index,
            {"--format", index, "--palette", "rgb888", "--dither", "floyd-steinberg"}, {palette});
    }
    add("panel-bwr-each-dither",
        {"--panel", "bwr", "--style", "each", "--dither", "floyd-steinberg"}, {jpeg, rgba});
    add("panel-bwy-c", {"--panel", "bwy", "--style", "c", "--resize", "13x"}, {jpeg, palette});
    add("panel-acep7-display",
        {"--panel", "acep7", "--resize", "800x480", "--dither", "atkinson", "--binary", "--preview",
         "preview.png"},
        {jpeg});
    add("panel-spectra6-bayer", {"--panel", "spectra6", "--dither", "bayer4", "--style", "each"},
        {gif});
    add("panel-bwry-frames", {"--panel", "bwry", "--frames", "all", "--background", "FFFFFF"},
        {gif});
    // A value that the option does not list travels as a string. These five colours take 5 * 6 + 4
    // = 34 bytes, within the 40 that PlanOf reads; a sixth would make 41 and be cut.
    add("palette-colors-index4",
        {"--format", "index4", "--palette-colors", "000000,FFFFFF,ff0000,00FF00,0000ff", "--dither",
         "floyd-steinberg"},
        {jpeg});
    add("palette-colors-lvgl9-i2",
        {"--lvgl", "9", "--cf", "I2", "--palette-colors", "000000,FFFFFF,FF0000"}, {rgba});
    add("palette-colors-too-many",
        {"--format", "index1", "--palette-colors", "000000,111111,222222"}, {rgba});
    // The same picture as in the earlier loop over these formats, but without --palette and
    // --dither.
    for (const char* index : {"index1", "index2", "index4", "index8"}) {
        add(std::string("palette-png-kept-") + index, {"--format", index, "--style", "each"},
            {palette});
    }
    add("palette-png-kept-lvgl9-i8", {"--lvgl", "9", "--cf", "I8"}, {palette});
    add("palette-png-kept-lvgl9-i4-bin", {"--lvgl", "9", "--cf", "I4", "--binary"}, {palette});
    add("palette-png-flipped", {"--format", "index8", "--flip", "h", "--rotate", "90"}, {palette});
    add("mono-threshold-dither",
        {"--format", "mono1", "--threshold", "100", "--dither", "atkinson"}, {jpeg});
    add("grey4-invert-lsb", {"--format", "grey4", "--invert", "--bit-order", "lsb"}, {rle});
    add("alpha1-pages", {"--format", "alpha1", "--pages"}, {rgba});
    add("mono1-pages-msb", {"--format", "mono1", "--pages", "--bit-order", "msb"}, {jpeg});
    add("style-c-words", {"--format", "rgb565", "--style", "c", "--words"}, {jpeg});
    add("style-each", {"--format", "grey2", "--style", "each", "--dither", "bayer8"}, {jpeg, rgba});
    add("style-xbm", {"--format", "mono1", "--style", "xbm"}, {palette});

    // Relies on the values running from 0 to RawAlpha8 without a gap; one added after RawAlpha8
    // gets no seed here. The version comes from the format itself, so --lvgl and --cf fit
    // together.
    for (int i = 0; i <= static_cast<int>(LvglCf::RawAlpha8); ++i) {
        const LvglFormat& format = LvglFormatOf(static_cast<LvglCf>(i));
        const std::string version = std::to_string(format.Version);
        add("lvgl" + version + "-" + format.Name, {"--lvgl", version, "--cf", format.Name}, {rgba});
        add("lvgl" + version + "-" + format.Name + "-bin",
            {"--lvgl", version, "--cf", format.Name, "--binary"}, {palette});
    }
    add("lvgl9-auto-two", {"--lvgl", "9", "--array-name", "img"}, {jpeg, rgba});
    add("lvgl9-rle", {"--lvgl", "9", "--compress", "rle", "--stride-align", "4"}, {rgba});
    add("lvgl9-lz4-bin", {"--lvgl", "9", "--compress", "lz4", "--binary"}, {jpeg});
    add("lvgl9-i4-dither", {"--lvgl", "9", "--cf", "I4", "--dither", "floyd-steinberg"}, {jpeg});
    add("lvgl9-display", {"--lvgl", "9", "--resize", "1024x600", "--fit", "cover", "--binary"},
        {jpeg});
    add("lvgl8-square", {"--lvgl", "8", "--resize", "800x800", "--cf", "INDEXED_4BIT"}, {rgba});
    add("lvgl9-premultiply", {"--lvgl", "9", "--premultiply"}, {rgba, jpeg});
    add("lvgl9-premultiply-argb8565-rle",
        {"--lvgl", "9", "--cf", "ARGB8565", "--premultiply", "--compress", "rle"}, {rgba});
    add("lvgl9-premultiply-i2-bin", {"--lvgl", "9", "--cf", "I2", "--premultiply", "--binary"},
        {palette});
    add("lvgl9-frames", {"--lvgl", "9", "--frames", "all", "--array-name", "spin"}, {delays, gif});
    // The same animation twice in one run. PlanOf numbers the files, so the two still have
    // different names.
    add("lvgl8-frames", {"--lvgl", "8", "--frames", "all"}, {gif, rgba, gif});
    for (const char* depth : {"8", "16", "16swap", "32"}) {
        add(std::string("lvgl8-depth") + depth, {"--lvgl", "8", "--binary", "--color-depth", depth},
            {rgba});
    }

    add("three-pictures", {"--format", "rgb565"}, {jpeg, gif, bmp32});
    add("frames-all", {"--frames", "all", "--format", "rgb332"}, {gif});
    add("frames-delays-c", {"--frames", "all", "--style", "c"}, {delays, rgba});
    add("frames-delays-each", {"--frames", "all", "--style", "each", "--format", "index4"},
        {gif, delays});
    // The only FILE becomes "-". As there is no --output, PlanOf expects the result on standard
    // output.
    add("standard-input", {"@stdin", "0"}, {jpeg});
    // Picture 0 stays a file and picture 1 is read from standard input, so the FILEs end in "-".
    add("standard-input-second", {"@stdin", "1", "--output", "out.h"}, {plain, rgba});
    // The first picture stays an argument, and the other two are written to list.txt.
    add("files-from-list", {"--files-from", "list.txt"}, {jpeg, rgba, gif});
    // Here standard input carries the list of names, not a picture, and only the second picture is
    // in it.
    add("files-from-stdin", {"--files-from", "-", "--binary"}, {rgba, plain});
    add("dry-run", {"--dry-run", "--format", "index4"}, {jpeg, palette});
    add("dry-run-lvgl", {"--dry-run", "--lvgl", "9", "--binary"}, {rgba});
    add("preview",
        {"--preview", "preview.png", "--preview-scale", "3", "--format", "rgb565", "--dither",
         "bayer4"},
        {jpeg});
    add("preview-lvgl", {"--lvgl", "8", "--cf", "TRUE_COLOR_ALPHA", "--preview", "preview.png"},
        {rgba});
    add("output-stdout", {"--output", "-", "--binary", "--format", "rgb565le"}, {rgba});
    // The extra files come after the picture: one that does not exist and one without any bytes.
    add("keep-going", {"--keep-going", "@file", "missing.png", "@file", "empty.png"}, {jpeg});
    add("epoch", {"@epoch", "0", "--array-name", "logo"}, {plain});
    // Scheme 1 puts a space into the file names, as in "0 picture.jpg".
    add("names", {"@names", "1"}, {jpeg, rgba});
    add("names-utf8", {"@names", "2", "--lvgl", "9"}, {rgba});
    // Gives --flip twice, so the parser meets a repeated option with two different values.
    add("fitting",
        {"--rotate", "90", "--flip", "h", "--flip", "v", "--resize", "17x9", "--fit", "cover",
         "--filter", "nearest", "--background", "#ff8000"},
        {rgba});
    add("resize-display", {"--resize", "1024x600", "--format", "rgb565"}, {jpeg});
    add("lanczos-own-alpha",
        {"--lvgl", "9", "--cf", "ARGB8888", "--resize", "13x7", "--filter", "lanczos3", "--rotate",
         "90"},
        {rgba});
    add("triangle-stored-values", {"--resize", "x40", "--filter", "triangle", "--gamma-resize"},
        {jpeg});
    add("resize-square", {"--resize", "800x800", "--fit", "stretch", "--binary"}, {gif});
    add("file-bytes-two", {"--format", "file", "--binary"}, {jpeg, plain});
    // Has no pictures, so InputFor ends the input with a bare separator, and the plan still gets
    // one empty picture.
    add("help", {"--help"}, {});
    add("version", {"--version"}, {});
    // Every EXIF orientation: the seed's tag (big-endian, a SHORT) set to each value.
    const std::string oriented = Read(folder / "oriented.jpg");
    // The length is given because the pattern holds a zero byte, at which a plain literal would
    // end. If the tag is not found, the loop below makes no seeds.
    const std::size_t tag = oriented.find(std::string("\x01\x12\x00\x03", 4));
    for (char orientation = 1; orientation <= 8 && tag != std::string::npos; ++orientation) {
        std::string turned = oriented;
        // The entry has two bytes of tag, two of type and four of count, so the value starts at
        // offset 8. In big-endian order the low byte of the SHORT is the second one, at offset 9.
        turned[tag + 9] = orientation;
        add("orientation-" + std::to_string(orientation), {"--format", "rgb565"}, {turned});
    }
    add("file-bytes-c-sizes", {"--format", "file", "--style", "c"}, {jpeg, plain});
    add("atkinson-index", {"--format", "index2", "--dither", "atkinson", "--resize", "9x"}, {jpeg});
    add("atkinson-grey2", {"--format", "grey2", "--dither", "atkinson"}, {palette});
    add("style-c-sizes", {"--format", "rgb332", "--style", "c"}, {jpeg, rgba, plain});
    add("style-each-sizes", {"--format", "mono1", "--style", "each", "--frames", "all"},
        {gif, plain});
    // Both targets are among kKeptFiles, so the run finds older content at each path it is told to
    // write.
    add("replace-kept", {"--output", "kept.h", "--preview", "kept.png"}, {plain});
    // The path is a symbolic link to "dir/linked.h", which holds kept content as well.
    add("through-link", {"--output", "link.h", "--binary"}, {jpeg});
    // Names an existing file as the output while one of the FILEs is missing.
    add("failed-keeps", {"--output", "kept.h", "@file", "missing.png"}, {plain});
    // The only picture is in the list, so with standard input closed no FILE argument remains.
    add("closed-stdin", {"@stdin-closed", "--files-from", "-"}, {jpeg});
    add("stdout-fails", {"@stdout-fails"}, {plain});

    // Every picture of the folders, each under one of these in turn.
    const std::vector<std::vector<std::string>> ways = {
        {},
        {"--format", "rgb565", "--dither", "floyd-steinberg"},
        {"--lvgl", "9", "--cf", "ARGB8888", "--compress", "rle"},
        {"--format", "index4", "--dither", "atkinson"},
        {"--format", "alpha8", "--rotate", "270", "--binary"},
        {"--lvgl", "8", "--frames", "all"},
        {"--format", "grey4", "--resize", "7x5", "--fit", "cover"},
    };
    // Not reset between folders: after ten pictures in the first, the second folder starts with
    // set 10 % 7 = 3, the atkinson one.
    std::size_t way = 0;
    for (const std::string& pictureFolder : pictureFolders) {
        std::vector<std::filesystem::path> paths;
        for (const auto& entry : std::filesystem::directory_iterator(pictureFolder)) {
            paths.push_back(entry.path());
        }
        // directory_iterator gives no fixed order. Sorting makes each picture get the same options
        // every time, as long as the folders do not change; an added file shifts the sets of those
        // after it.
        std::sort(paths.begin(), paths.end());
        for (const auto& path : paths) {
            // Uses the file name without its folder, so equal names in two folders give two seeds
            // of the same name, and both are returned.
            add("picture-" + path.filename().string(), ways[way++ % ways.size()], {Read(path)});
        }
    }
    return seeds;
}

}  // namespace kestrin::fuzzing
