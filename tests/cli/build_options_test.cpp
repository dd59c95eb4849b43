// kestrin-convert as a build step: output path, array name, file lists,
// SOURCE_DATE_EPOCH, the output that replaces its target only after a run
// that ended well, the stderr line that names each failed input, and a full
// stdout. Each case is checked by exit status, stdout, stderr and every file
// in the folder afterwards.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include <gtest/gtest.h>

#include "bitmap_builder.h"
#include "convert_process.h"
#include "option_table.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

namespace fs = std::filesystem;

// The parentheses matter: with braces this would be a string of two characters, the one with code
// 54 and a hyphen, instead of 54 hyphens.
const std::string kSeparator(54, '-');
const std::string kTryHelp = "Try 'kestrin-convert --help' for more information.\n";

// 2023-11-14 22:13:20 UTC, as the C locale writes it.
const std::pair<std::string, std::string> kEpoch = {"SOURCE_DATE_EPOCH", "1700000000"};
// The default creation time in Header. It belongs to the number in kEpoch, so the two must change
// together.
const std::string kEpochText = "11/14/23 22:13:20";

// Builds expected header files, whose lines end in CR LF on every platform. Expected log and
// report text comes from Lines, with LF alone; the comparisons are byte for byte, so the two must
// not be mixed up.
std::string CrLf(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\r\n";
    }
    return text;
}

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Expected binary output. Building from a range keeps zero bytes, so {0, 1, 2} gives a string of
// length 3, where a C string literal would end at its first byte.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// img/good.bmp: 2x1, pixels (0,1,2) and (7,14,33). img/small.bmp: 1x1, (0,1,2).
std::string GoodBlock(bool last) {
    // The six values are the two pixels in order: 14 is 0x0E and 33 is 0x21. The closing line
    // depends on the place in the file: the last block also closes the array with "} };", an
    // earlier one ends in "},".
    return CrLf({"/* BITMAP \"good\" */", "/* SIZE : X=2 Y=1 PIXEL */",
                 "/* FORMAT = RGB888 Color */", "{", "0x00,0x01,0x02,0x07,0x0E,0x21",
                 last ? "} };" : "},"});
}

// The pixels of GoodBlock under the name a picture from standard input gets. It has no choice of
// ending because the cases that use it give one picture only.
std::string StdinBlock() {
    return CrLf({"/* BITMAP \"stdin\" */", "/* SIZE : X=2 Y=1 PIXEL */",
                 "/* FORMAT = RGB888 Color */", "{", "0x00,0x01,0x02,0x07,0x0E,0x21", "} };"});
}

// One pixel gives three bytes, fewer than the six of a row in the array that Header declares; the
// expected text has no filling zeros.
std::string SmallBlock(bool last) {
    return CrLf({"/* BITMAP \"small\" */", "/* SIZE : X=1 Y=1 PIXEL */",
                 "/* FORMAT = RGB888 Color */", "{", "0x00,0x01,0x02", last ? "} };" : "},"});
}

// The count is the number of inputs given, not of blocks written: four inputs of which one
// converts still give "4 BITMAPS". The row size of 6 is fixed at two pixels of three bytes, which
// fits because every header expected here holds a 2x1 picture. A case with a larger picture, or
// with small.bmp alone, would need its own row size.
std::string Header(int inputCount, const std::string& blocks,
                   const std::string& arrayName = "bitmaps",
                   const std::string& created = kEpochText) {
    return CrLf({"/* HEADERFILE CONTAINING " + std::to_string(inputCount) + " BITMAPS */",
                 "/* CREATED :  " + created + " */", " ",
                 "const PROGMEM byte " + arrayName + "[][6] = {"}) +
           blocks;
}

// Unlike anything the program writes, so a target that was left alone can be told from one that
// was replaced.
const std::string kOldContent = "old header, from the last good run\n";

void WriteText(const TempFolder& folder, const std::string& name, const std::string& text) {
    folder.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Every file and folder below `folder`: a file's bytes, "<folder>" for a folder.
std::map<std::string, std::string> Snapshot(const TempFolder& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path())) {
        // The generic form has forward slashes on Windows too, so the names match keys such as
        // "img/good.h" in the cases.
        const std::string name = fs::relative(entry.path(), folder.Path()).generic_string();
        // Folders get an entry as well, so one that a run creates or removes shows up in the
        // comparison, even when it is empty.
        files[name] = entry.is_directory() ? "<folder>" : ReadFile(entry.path().string());
    }
    return files;
}

// The inputs most tests share, in a folder of their own so that paths with a folder part are
// tested throughout. An output named after its input, such as img/good.h, therefore lands in img
// and not beside it.
void WriteInputs(const TempFolder& folder) {
    fs::create_directory(folder / "img");
    folder.Write("img/good.bmp", BuildBitmap(PatternBitmap(2, 1)));
    folder.Write("img/small.bmp", BuildBitmap(PatternBitmap(1, 1)));
    // Three bytes that share only the first letter of the BMP signature; the next file ends before
    // a second letter can be compared.
    folder.Write("img/bad.bmp", {'B', 'A', 'D'});
    folder.Write("img/one.bmp", {'B'});
    auto cut = BuildBitmap(PatternBitmap(2, 1));
    auto inside = cut;
    // The whole file is 62 bytes: 54 of headers, 6 of pixels and 2 of row padding. Cut to 57
    // bytes, it ends exactly between its two pixels.
    cut.resize(54 + 3);
    folder.Write("img/cut.bmp", cut);
    // One byte more than the other cut, so the file ends inside the second pixel. Both cuts must
    // give the same reason on stderr.
    inside.resize(54 + 4);
    folder.Write("img/cut-inside.bmp", inside);
}

// One run and all it may leave behind. The cases fill the fields by position, so one that sets a
// late field must spell out those before it; that is why many hold an empty map, nullptr and the
// usual process input ahead of the final true. A new field belongs at the end, with a default.
struct BuildCase {
    const char* what;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
    // Files written or replaced by the run (nullopt: removed); every other
    // file must be left as it was, and no other file may appear.
    std::map<std::string, std::optional<std::string>> changes = {};
    // Called after the shared inputs are written and before the folder is recorded, so what it
    // makes counts as there before the run. Null means that nothing more is needed.
    std::function<void(const TempFolder&)> setUp = nullptr;
    // The environment, the text for standard input and the path standard output goes to; an empty
    // path leaves the output to be captured. The fixed time is part of the default, because
    // otherwise the creation line of every header would change from run to run.
    ProcessInput input = {{kEpoch}, "", ""};
    bool errIsPrefix = false;  // usage errors: the reason's start; its line, then kTryHelp
};

// The name is captured by value: the function returned runs long after this call has ended, when a
// reference would point to nothing.
std::function<void(const TempFolder&)> OldTarget(const std::string& name) {
    return [name](const TempFolder& f) { WriteText(f, name, kOldContent); };
}

// Every case gets a fresh folder, so their order does not matter and none may count on files of
// another.
std::vector<BuildCase> Cases() {
    const std::string badLine =
        "kestrin-convert: img/bad.bmp: not a picture (BMP, PNG, JPEG or GIF)\n";
    // A preview that cannot be written fails the run that made the output.
    const std::string ioLine = "kestrin-convert: no/such/p.png: No such file or directory\n";
    const std::string oneLine =
        "kestrin-convert: img/one.bmp: not a picture (BMP, PNG, JPEG or GIF)\n";
    // Two inputs were given and one converted, so the count says 2 while a single block follows,
    // closed as the last one.
    const std::string kept = Header(2, GoodBlock(true));
    // The statuses are 0 for a run that ended well, 1 when an input failed, 2 when another file,
    // such as the list, the preview or the output, could not be read or written, and 64 for a
    // usage error. A missing picture counts as a failed input and gives 1, while a missing list
    // file gives 2. When both kinds of failure meet in one run, 2 wins and stderr holds the lines
    // of both.
    return {
        // -o and -n
        {"-o names the output, the input names the bitmap",
         {"-o", "out.h", "img/good.bmp"},
         0,
         Lines({kSeparator, "Input file:img/good.bmp", "Output file:out.h", "resolution x=2",
                "resolution y=1", "total pixel size=2", "number of colors =24",
                "reading BMP file...", "writing output file...", "OK - Conversion finished",
                "Files closed"}),
         "",
         {{"out.h", Header(1, GoodBlock(true))}}},
        {"--output= into another folder, binary",
         {"-q", "-b", "--output=img/pictures.bin", "img/good.bmp", "img/small.bmp"},
         0,
         "",
         "",
         {{"img/pictures.bin", Bytes({0, 1, 2, 7, 14, 33, 0, 1, 2})}}},
        {"-n names the array",
         {"-q", "-n", "logo_2", "img/good.bmp"},
         0,
         "",
         "",
         {{"img/good.h", Header(1, GoodBlock(true), "logo_2")}}},
        {"--array-name, last one wins",
         {"-q", "--array-name", "x", "--array-name=_Icons", "img/good.bmp"},
         0,
         "",
         "",
         {{"img/good.h", Header(1, GoodBlock(true), "_Icons")}}},
        {"array name starting with a digit",
         {"-n", "2logo", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: '2logo' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"array name with a hyphen",
         {"-n", "my-logo", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: 'my-logo' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"array name that is a C keyword",
         {"-n", "int", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: 'int' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"array name that is a C++ keyword",
         {"--array-name=class", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: 'class' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"empty array name",
         {"-n", "", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: '' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"non-ASCII array name",
         {"-n", "gr\xC3\xBCn", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: 'gr\xC3\xBCn' is no array name",
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"-o without its FILE",
         {"img/good.bmp", "-o"},
         64,
         "",
         "kestrin-convert: option '-o' needs an argument\n" + kTryHelp,
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"--output without its FILE",
         {"img/good.bmp", "--output"},
         64,
         "",
         "kestrin-convert: option '--output' needs an argument\n" + kTryHelp,
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},
        {"empty output FILE",
         {"-o", "", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: the output FILE is empty\n" + kTryHelp,
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},

        // --files-from
        {"list file after the FILE arguments, CR LF line ends",
         {"-q", "-o", "out.h", "img/good.bmp", "--files-from", "list.txt"},
         0,
         "",
         "",
         {{"out.h", Header(2, GoodBlock(false) + SmallBlock(true))}},
         [](const TempFolder& f) { WriteText(f, "list.txt", "img/small.bmp\r\n"); }},
        {"list on standard input alone, no line end at its end",
         {"-q", "-o", "out.h", "--files-from", "-"},
         0,
         "",
         "",
         {{"out.h", Header(2, GoodBlock(false) + SmallBlock(true))}},
         nullptr,
         {{kEpoch}, "img/good.bmp\r\nimg/small.bmp", ""}},
        {"lines empty or of blanks are skipped, also at the end",
         {"-q", "-o", "out.h", "--files-from=list.txt"},
         0,
         "",
         "",
         {{"out.h", Header(2, GoodBlock(false) + SmallBlock(true))}},
         [](const TempFolder& f) {
             // Between the two paths stand an empty line and one of a blank, a tab and a CR;
             // another empty line follows at the end. The expected count of 2 shows that none of
             // them is taken for an empty file name, which would be a failed input.
             WriteText(f, "list.txt", "img/good.bmp\n\n \t\r\nimg/small.bmp\n\n");
         }},
        {"two lists, in order",
         {"-q", "-o", "out.h", "--files-from", "a.txt", "--files-from", "b.txt"},
         0,
         "",
         "",
         {{"out.h", Header(2, GoodBlock(false) + SmallBlock(true))}},
         [](const TempFolder& f) {
             // One path in each list, so the order of the blocks in the header shows the order in
             // which the lists were read.
             WriteText(f, "a.txt", "img/good.bmp\n");
             WriteText(f, "b.txt", "img/small.bmp\n");
         }},
        {"missing list file",
         {"-q", "img/good.bmp", "--files-from", "missing.txt"},
         2,
         "",
         "kestrin-convert: missing.txt: No such file or directory\n"},
        {"empty list and no FILE",
         {"--files-from", "-"},
         64,
         "",
         "kestrin-convert: no FILE given\n" + kTryHelp,
         {},
         nullptr,
         {{kEpoch}, "", ""},
         true},

        // Standard input and output
        {"- reads the picture from standard input, named stdin",
         {"-q", "-o", "out.h", "-"},
         0,
         "",
         "",
         {{"out.h", Header(1, StdinBlock())}},
         nullptr,
         {{kEpoch}, Bytes(BuildBitmap(PatternBitmap(2, 1))), ""}},
        {"- first and no -o: the output, and nothing else, on standard output",
         {"-b", "-"},
         0,
         Bytes({0, 1, 2, 7, 14, 33}),
         "",
         {},
         nullptr,
         {{kEpoch}, Bytes(BuildBitmap(PatternBitmap(2, 1))), ""}},
        {"-o - writes the output to standard output, without the log",
         {"-b", "-o", "-", "img/good.bmp", "img/small.bmp"},
         0,
         Bytes({0, 1, 2, 7, 14, 33, 0, 1, 2}),
         ""},
        {"-o -, a failed run: nothing on standard output",
         {"-b", "-o", "-", "img/bad.bmp", "img/good.bmp"},
         1,
         "",
         badLine},
        {"-o -, a failed run with -k: what was converted",
         {"-k", "-b", "-o", "-", "img/bad.bmp", "img/good.bmp"},
         1,
         Bytes({0, 1, 2, 7, 14, 33}),
         badLine},
        {"- stands once",
         {"-", "img/good.bmp", "-"},
         64,
         "",
         "kestrin-convert: '-' (standard input) may stand only once among the FILEs\n" + kTryHelp},
        {"- and a list on standard input",
         {"-o", "out.h", "-", "--files-from", "-"},
         64,
         "",
         "kestrin-convert: standard input cannot be both a FILE and the --files-from list\n" +
             kTryHelp},
        {"a picture from standard input that is refused is named standard input",
         {"-q", "-o", "out.h", "-", "img/good.bmp"},
         1,
         "",
         "kestrin-convert: standard input: not a picture (BMP, PNG, JPEG or GIF)\n",
         {},
         nullptr,
         {{kEpoch}, "BAD", ""}},
        {"so is one cut short, which the run reads from a copy",
         {"-q", "-o", "out.h", "-", "img/good.bmp"},
         1,
         "",
         "kestrin-convert: standard input: file ends too early\n",
         {},
         nullptr,
         {{kEpoch}, Bytes(BuildBitmap(PatternBitmap(2, 1))).substr(0, 20), ""}},

        // SOURCE_DATE_EPOCH
        {"SOURCE_DATE_EPOCH at midnight: the date alone",
         {"-q", "img/good.bmp"},
         0,
         "",
         "",
         {{"img/good.h", Header(1, GoodBlock(true), "bitmaps", "01/01/70")}},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "0"}}, "", ""}},
        {"SOURCE_DATE_EPOCH the last second of 9999",
         {"-q", "img/good.bmp"},
         0,
         "",
         "",
         {{"img/good.h", Header(1, GoodBlock(true), "bitmaps", "12/31/99 23:59:59")}},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "253402300799"}}, "", ""}},
        {"SOURCE_DATE_EPOCH not a number",
         {"img/good.bmp"},
         64,
         "",
         "kestrin-convert: SOURCE_DATE_EPOCH 'yesterday' is not a number of seconds\n" + kTryHelp,
         {},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "yesterday"}}, "", ""},
         true},
        {"SOURCE_DATE_EPOCH empty",
         {"img/good.bmp"},
         64,
         "",
         "kestrin-convert: SOURCE_DATE_EPOCH '' is not",
         {},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", ""}}, "", ""},
         true},
        {"SOURCE_DATE_EPOCH negative",
         {"img/good.bmp"},
         64,
         "",
         "kestrin-convert: SOURCE_DATE_EPOCH '-1' is not",
         {},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "-1"}}, "", ""},
         true},
        {"SOURCE_DATE_EPOCH with a fraction",
         {"img/good.bmp"},
         64,
         "",
         "kestrin-convert: SOURCE_DATE_EPOCH '1.5' is not",
         {},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "1.5"}}, "", ""},
         true},
        {"SOURCE_DATE_EPOCH beyond the year 9999",
         {"img/good.bmp"},
         64,
         "",
         "kestrin-convert: SOURCE_DATE_EPOCH '253402300800' is not",
         {},
         nullptr,
         {{{"SOURCE_DATE_EPOCH", "253402300800"}}, "", ""},
         true},

        // The output replaces its target only after a run that ended well.
        {"exit 0 replaces the old target",
         {"-q", "-o", "out.h", "img/good.bmp"},
         0,
         "",
         "",
         {{"out.h", Header(1, GoodBlock(true))}},
         OldTarget("out.h")},
        {"exit 1, no target before",
         {"-q", "-o", "out.h", "img/bad.bmp", "img/good.bmp"},
         1,
         "",
         badLine},
        {"exit 1 keeps the old target",
         {"-q", "-o", "out.h", "img/bad.bmp", "img/good.bmp"},
         1,
         "",
         badLine,
         {},
         OldTarget("out.h")},
        {"exit 1 with -k, no target before",
         {"-q", "-k", "-o", "out.h", "img/bad.bmp", "img/good.bmp"},
         1,
         "",
         badLine,
         {{"out.h", kept}}},
        {"exit 1 with --keep-going replaces the old target",
         {"-q", "--keep-going", "-o", "out.h", "img/bad.bmp", "img/good.bmp"},
         1,
         "",
         badLine,
         {{"out.h", kept}},
         OldTarget("out.h")},
        {"exit 1 with -k: a bitmap cut inside a pixel is passed over, the rest kept",
         {"-q", "-k", "-o", "out.h", "img/cut-inside.bmp", "img/good.bmp"},
         1,
         "",
         "kestrin-convert: img/cut-inside.bmp: file ends too early\n",
         {{"out.h", kept}}},
        {"-k and nothing converted: no output",
         {"-q", "-k", "-o", "out.h", "img/bad.bmp"},
         1,
         "",
         badLine},
        {"-k and nothing converted: the old target kept",
         {"-q", "-k", "-b", "-o", "out.dat", "img/bad.bmp", "img/missing.bmp"},
         1,
         "",
         badLine + "kestrin-convert: img/missing.bmp: No such file or directory\n",
         {},
         OldTarget("out.dat")},
        {"exit 2, no target before",
         {"-q", "-o", "out.h", "--preview", "no/such/p.png", "img/good.bmp"},
         2,
         "",
         ioLine},
        {"exit 2 keeps the old target",
         {"-q", "-o", "out.h", "--preview", "no/such/p.png", "img/good.bmp"},
         2,
         "",
         ioLine,
         {},
         OldTarget("out.h")},
        {"exit 2 with -k, no target before",
         {"-q", "-k", "-o", "out.h", "--preview", "no/such/p.png", "img/good.bmp", "img/one.bmp"},
         2,
         "",
         oneLine + ioLine},
        {"exit 2 with -k keeps the old target",
         {"-q", "-k", "-o", "out.h", "--preview", "no/such/p.png", "img/good.bmp", "img/one.bmp"},
         2,
         "",
         oneLine + ioLine,
         {},
         OldTarget("out.h")},
        {"the named output, not a temporary file, appears in the log",
         {"-b", "-o", "out.dat", "img/one.bmp"},
         1,
         Lines({kSeparator, "Input file:img/one.bmp", "Output file:out.dat",
                "Error - Not a bitmap file !", "Files closed"}),
         oneLine,
         {},
         OldTarget("out.dat")},

        // stderr names the input, or the file an IoError concerns
        {"end of file inside the pixels: the reason of every cut",
         {"-q", "-b", "-o", "out.dat", "img/good.bmp", "img/cut.bmp"},
         1,
         "",
         "kestrin-convert: img/cut.bmp: file ends too early\n"},
        {"output that cannot be created, binary: the output's path and reason",
         {"-q", "-b", "-o", "outdir", "img/good.bmp"},
         2,
         "",
         "kestrin-convert: outdir: Is a directory\n",
         {},
         [](const TempFolder& f) { fs::create_directory(f / "outdir"); }},
        {"output that cannot be created, header: the same",
         {"-q", "-o", "outdir", "img/good.bmp"},
         2,
         "",
         "kestrin-convert: outdir: Is a directory\n",
         {},
         [](const TempFolder& f) { fs::create_directory(f / "outdir"); }},
        {"output in a folder that does not exist, binary",
         {"-q", "-b", "-o", "no/such/out.dat", "img/good.bmp"},
         2,
         "",
         "kestrin-convert: no/such/out.dat: No such file or directory\n"},
        {"output in a folder that does not exist, header",
         {"-q", "-o", "no/such/out.h", "img/good.bmp"},
         2,
         "",
         "kestrin-convert: no/such/out.h: No such file or directory\n"},

        // Nothing overwritten by surprise: an output or preview that is an
        // input, by any path, is a usage error before any file is touched.
        {"-o naming an input",
         {"-q", "-o", "img/good.bmp", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: the output img/good.bmp is also an input\n" + kTryHelp},
        {"-o naming an input another way, binary",
         {"-q", "-b", "-o", "img/../img/good.bmp", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: the output img/../img/good.bmp is also an input\n" + kTryHelp},
        {"the output named after the first input is a later input",
         {"-q", "img/small.bmp", "img/small.h"},
         64,
         "",
         "kestrin-convert: the output img/small.h is also an input\n" + kTryHelp,
         {},
         OldTarget("img/small.h")},
        {"--preview naming the input, absolutely",
         {"-f", "mono1", "--resize", "128x64", "-o", "x.h", "--preview", "<folder>/img/good.bmp",
          "img/good.bmp"},
         64,
         "",
         "kestrin-convert: the preview <folder>/img/good.bmp is also an input\n" + kTryHelp},
        {"--preview naming the output",
         {"-o", "x.h", "--preview", "./x.h", "img/good.bmp"},
         64,
         "",
         "kestrin-convert: the preview ./x.h is also the output\n" + kTryHelp},

        {"every failed input has its line, also with -q",
         {"-q", "-k", "-o", "out.h", "img/bad.bmp", "", "img/missing.bmp", "img/good.bmp"},
         1,
         "",
         badLine + "kestrin-convert: '': empty file name\n" +
             "kestrin-convert: img/missing.bmp: No such file or directory\n",
         {{"out.h", Header(4, GoodBlock(true))}}},
    };
}

// Runs the table. For each case the expected folder is computed from the real one: recorded before
// the run, changed as the case says, and compared whole with what is there afterwards.
TEST(KestrinConvertForBuilds, EveryOptionAndEndingLeavesItsFiles) {
    for (const BuildCase& c : Cases()) {
        // Adds the case's name to any failure below, which would otherwise show only a line shared
        // by all cases.
        SCOPED_TRACE(c.what);
        TempFolder folder;
        WriteInputs(folder);
        if (c.setUp) {
            c.setUp(folder);
        }
        // Must come after setUp and before the run: earlier, the old targets would look like files
        // the run had made; later, a damaged input would be taken for the expected state.
        std::map<std::string, std::string> expected = Snapshot(folder);
        for (const auto& [name, content] : c.changes) {
            // A text adds the file or replaces its content; nullopt takes it out of the
            // expectation.
            if (content) {
                expected[name] = *content;
            } else {
                expected.erase(name);
            }
        }

        // "<folder>" stands for the test's folder, absolute.
        const auto inFolder = [&folder](std::string text) {
            // Replaces the first occurrence only, so an argument or message may hold the mark
            // once. The 8 is the length of the mark and must change with it.
            if (const auto at = text.find("<folder>"); at != std::string::npos) {
                text.replace(at, 8, folder.Path().string());
            }
            return text;
        };
        std::vector<std::string> arguments;
        for (const std::string& argument : c.arguments) {
            arguments.push_back(inFolder(argument));
        }
        Outcome outcome = RunConvert(folder, arguments, c.input);
        EXPECT_EQ(outcome.status, c.status);
        // The expected standard output is compared as written in the case, without putting in the
        // folder's path, so it cannot use the mark.
        EXPECT_EQ(outcome.out, c.out);
        if (c.errIsPrefix) {
            // The case gives only the start of the first line, so the rest of the explanation may
            // be reworded without touching the table. The mark for the folder is not replaced in
            // this form.
            EXPECT_EQ(outcome.err.substr(0, c.err.size()), c.err);
            // Everything after the first line end must be the hint, so a second reason fails. With
            // no line end at all, find gives npos, adding 1 wraps to 0, and the whole text is
            // compared, which fails as well.
            EXPECT_EQ(outcome.err.substr(outcome.err.find('\n') + 1), kTryHelp);
        } else {
            EXPECT_EQ(outcome.err, inFolder(c.err));
        }
        // Comparing the whole folder also catches a temporary file left behind or an input that
        // was changed, without the case naming either.
        EXPECT_EQ(Snapshot(folder), expected);
    }
}

// --dry-run decodes and fits every picture, tells what it would write and
// writes nothing; it ends as the run would.
TEST(KestrinConvertForBuilds, DryRunTellsWhatARunWouldWrite) {
    TempFolder folder;
    WriteInputs(folder);
    const std::map<std::string, std::string> before = Snapshot(folder);
    const std::vector<std::string> arguments = {"-f", "mono1", "--resize",     "16x16",
                                                "-o", "out.h", "img/good.bmp", "img/small.bmp"};
    std::vector<std::string> dryRun = arguments;
    // Both runs share one argument list and differ only in the option added in front, so the
    // report can be held against the files of a real run.
    dryRun.insert(dryRun.begin(), "--dry-run");
    Outcome told = RunConvert(folder, dryRun, {{kEpoch}, "", ""});
    EXPECT_EQ(told.status, 0);
    EXPECT_EQ(told.err, "");
    // Has to be checked before the real run below, which does create out.h.
    EXPECT_EQ(Snapshot(folder), before);

    std::vector<std::string> quiet = arguments;
    quiet.insert(quiet.begin(), "-q");
    // The real run supplies the size that the report is compared with, so the test cannot go on if
    // it fails. It gets the same fixed time as the dry run, because the creation text varies in
    // length: at midnight it is the date alone.
    ASSERT_EQ(RunConvert(folder, quiet, {{kEpoch}, "", ""}).status, 0);
    // At one bit per pixel a row of 16 takes 2 bytes, and 16 rows make the 32 bytes. They are the
    // same for both pictures, since the size after resizing counts and not the 2x1 or 1x1 of the
    // file.
    EXPECT_EQ(told.out, Lines({"img/good.bmp: BMP, 24 bit/pixel, 2x1, 1 frame, converted 16x16 "
                               "mono1, 32 bytes",
                               "img/small.bmp: BMP, 24 bit/pixel, 1x1, 1 frame, converted 16x16 "
                               "mono1, 32 bytes",
                               "out.h: " + std::to_string(ReadFile(folder / "out.h").size()) +
                                   " bytes would be written"}));

    // An LVGL image names the colour format the engine chose, and the output
    // is the .c file that the run writes.
    const std::vector<std::string> lvgl = {"--lvgl",   "9",     "--cf",        "I4",
                                           "--resize", "16x16", "img/good.bmp"};
    std::vector<std::string> lvglDryRun = lvgl;
    lvglDryRun.insert(lvglDryRun.begin(), "--dry-run");
    Outcome toldLvgl = RunConvert(folder, lvglDryRun, {{kEpoch}, "", ""});
    EXPECT_EQ(toldLvgl.status, 0);
    // This too must stand before the real run, which writes that very file.
    EXPECT_FALSE(fs::exists(folder / "img/good.c"));
    ASSERT_EQ(RunConvert(folder, lvgl, {{kEpoch}, "", ""}).status, 0);
    // The 192 bytes are the palette of 16 colours with 4 bytes each, 64 in all, and 16 rows of 16
    // pixels at half a byte, 128. The second line is the size of the C source text, which is a
    // different and larger number.
    EXPECT_EQ(toldLvgl.out,
              Lines({"img/good.bmp: BMP, 24 bit/pixel, 2x1, 1 frame, converted 16x16 I4, 192 bytes",
                     "img/good.c: " + std::to_string(ReadFile(folder / "img/good.c").size()) +
                         " bytes would be written"}));
    fs::remove(folder / "img/good.c");
    // RAW embeds the file's own bytes: the report names RAW, not the run's
    // default format.
    Outcome toldRaw =
        RunConvert(folder, {"--dry-run", "--lvgl", "9", "--cf", "RAW", "img/good.bmp"});
    EXPECT_EQ(toldRaw.status, 0);
    // The report gives the file's length as the width and 1 as the height. For this bitmap of 54
    // bytes of headers and 8 of pixel data, that is 62x1.
    const std::string rawBytes = std::to_string(ReadFile(folder / "img/good.bmp").size());
    // Only the first line is compared, with its line end; the rest of the report is left out
    // because no real run was made here to measure the output.
    EXPECT_EQ(toldRaw.out.substr(0, toldRaw.out.find('\n') + 1),
              "img/good.bmp: file, " + rawBytes + "x1, 1 frame, converted " + rawBytes +
                  "x1 RAW, " + rawBytes + " bytes\n");

    // A run that would keep nothing, and one that could not make its output.
    Outcome failing = RunConvert(folder, {"--dry-run", "-o", "new.h", "img/bad.bmp"});
    // The dry run ends with the status of the real one, although no output was at stake.
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.out, "new.h: nothing would be written\n");
    // The folder of the output does not exist. The dry run has to find that out without creating
    // anything, and names the path and reason as a real run does.
    Outcome blocked = RunConvert(folder, {"--dry-run", "-o", "no/such.h", "img/good.bmp"});
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(blocked.err, "kestrin-convert: no/such.h: No such file or directory\n");
    EXPECT_FALSE(fs::exists(folder / "new.h"));
}

// 20,000 paths are more than a build system would pass as arguments on some
// systems; as a list on standard input they make one run. The header is the
// one the same paths give as arguments. Windows takes no command line over
// 32,767 characters, so there the paths are fewer (still too many for one
// command line, and each file costs Wine a lot), and the header is the one the
// same paths give as a list file.
TEST(KestrinConvertForBuilds, TwentyThousandPathsFromStandardInput) {
#ifdef _WIN32
    // Each name has 11 characters and needs a separator, so 4,000 of them take about 48,000
    // characters, well over the limit.
    constexpr int kPaths = 4000;
#else
    constexpr int kPaths = 20000;
#endif
    TempFolder folder;
    fs::create_directory(folder / "p");
    std::string list;
    std::string plainList;
    std::vector<std::string> arguments = {"-q", "-o", "args.h"};
    for (int i = 0; i < kPaths; ++i) {
        char name[32];
        // Five digits with leading zeros give every name the same length and suffice for both
        // counts; the buffer of 32 holds the 11 characters with ease.
        std::snprintf(name, sizeof name, "p/%05d.bmp", i);
        BitmapLayout layout = PatternBitmap(1, 1);
        // The index is spread over the first two colour bytes, so each picture has a colour of its
        // own and a lost, doubled or misplaced one changes the header. Number 19999 is 0x4E1F and
        // gives 0x1F, 0x4E, 7. This holds for up to 65,536 pictures.
        layout.pixels[0] = {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 7};
        folder.Write(name, BuildBitmap(layout));
        // Even lines end in CR LF and odd ones in LF, so the reader has to cope with both in one
        // list. The plain list has LF alone and serves as the reference on Windows.
        list += std::string(name) + (i % 2 == 0 ? "\r\n" : "\n");
        plainList += std::string(name) + "\n";
        arguments.push_back(name);
    }

    Outcome fromList =
        RunConvert(folder, {"-q", "-o", "list.h", "--files-from", "-"}, {{kEpoch}, list, ""});
    // Stops here on failure, with the program's own message, since there would be no header worth
    // comparing.
    ASSERT_EQ(fromList.status, 0) << fromList.err;
    EXPECT_EQ(fromList.err, "");
#ifdef _WIN32
    WriteText(folder, "plain.txt", plainList);
    // Replaces the list of arguments, which is too long for a command line here; the output keeps
    // its name, so the comparison at the end is the same on every platform.
    arguments = {"-q", "-o", "args.h", "--files-from", "plain.txt"};
#endif
    Outcome fromArguments = RunConvert(folder, arguments, {{kEpoch}, "", ""});
    ASSERT_EQ(fromArguments.status, 0) << fromArguments.err;

    const std::string header = ReadFile(folder / "list.h");
    const int last = kPaths - 1;
    char lastBlock[200];
    // The last picture's block, built from its index: 19999 gives the name 19999 and the bytes
    // 0x1F, 0x4E and 0x07. It ends in the array's closing line, so it also shows that nothing
    // follows as a further picture. The text is about a hundred characters long, within the
    // buffer.
    std::snprintf(lastBlock, sizeof lastBlock,
                  "/* BITMAP \"%05d\" */\r\n/* SIZE : X=1 Y=1 PIXEL */\r\n"
                  "/* FORMAT = RGB888 Color */\r\n{\r\n0x%02X,0x%02X,0x07\r\n} };\r\n",
                  last, last & 0xFF, (last >> 8) & 0xFF);
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // without scanning a header of this length.
    EXPECT_EQ(
        header.rfind("/* HEADERFILE CONTAINING " + std::to_string(kPaths) + " BITMAPS */\r\n", 0),
        0u);
    EXPECT_NE(header.find(lastBlock), std::string::npos);
    // The two headers can be equal because neither the output's name nor the way the paths came in
    // appears in them, and both runs were given the same time.
    EXPECT_EQ(header, ReadFile(folder / "args.h"));
}

TEST(KestrinConvertForBuilds, SourceDateEpochMakesTwoRunsIdentical) {
    TempFolder folder;
    WriteInputs(folder);
    const std::vector<std::string> arguments = {"-q", "-o", "out.h", "img/good.bmp",
                                                "img/small.bmp"};
    ASSERT_EQ(RunConvert(folder, arguments, {{kEpoch}, "", ""}).status, 0);
    // Read before the second run, which replaces the same file.
    const std::string first = ReadFile(folder / "out.h");
    ASSERT_EQ(RunConvert(folder, arguments, {{kEpoch}, "", ""}).status, 0);
    EXPECT_EQ(ReadFile(folder / "out.h"), first);
    // The comparison with fixed text shows that the time given was really used; two runs within
    // one second could agree without it.
    EXPECT_EQ(first, Header(2, GoodBlock(false) + SmallBlock(true)));
}

// A log that cannot be written is a failed run: exit 2, and the target is
// left as it was.
TEST(KestrinConvertForBuilds, FullStandardOutputIsAWriteError) {
#ifdef _WIN32
    // The skip leaves the test at once; the rest is still compiled on Windows but does not run
    // there.
    GTEST_SKIP() << "Windows has no /dev/full";
#endif
    TempFolder folder;
    WriteInputs(folder);
    WriteText(folder, "out.h", kOldContent);
    const std::map<std::string, std::string> before = Snapshot(folder);

    // Standard output is opened on a device that refuses every write for lack of space. Without -q
    // the log goes there, so it is the log that fails while the picture itself converts. The old
    // out.h must survive, which means the target may be replaced only once the log is known to be
    // written.
    Outcome run = RunConvert(folder, {"-o", "out.h", "img/good.bmp"}, {{kEpoch}, "", "/dev/full"});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "kestrin-convert: write error: No space left on device\n");
    EXPECT_EQ(Snapshot(folder), before);

    // The output on a full standard output, and a full disk as the output.
    Outcome output = RunConvert(folder, {"-o", "-", "img/good.bmp"}, {{kEpoch}, "", "/dev/full"});
    EXPECT_EQ(output.status, 2);
    EXPECT_EQ(output.err, "kestrin-convert: write error: No space left on device\n");
    // Here the device is the output file and -q keeps the log silent, so the message names the
    // path instead of speaking of a write error in general.
    Outcome disk = RunConvert(folder, {"-q", "-o", "/dev/full", "img/good.bmp"});
    EXPECT_EQ(disk.status, 2);
    EXPECT_EQ(disk.err, "kestrin-convert: /dev/full: No space left on device\n");
    // Covers the three runs so far: out.h still has its old text and no temporary file remains.
    EXPECT_EQ(Snapshot(folder), before);

    // These options print and end without converting anything, yet a text that did not get out
    // must not end with status 0.
    for (const char* option : {"--help", "--version"}) {
        Outcome shown = RunConvert(folder, {option}, {{}, "", "/dev/full"});
        EXPECT_EQ(shown.status, 2) << option;
        EXPECT_EQ(shown.err, "kestrin-convert: write error: No space left on device\n") << option;
    }
}

// A reader that has gone is the write error Windows has too: exit 2, the
// target left as it was. The reason is the C library's.
TEST(KestrinConvertForBuilds, StandardOutputWithoutReaderIsAWriteError) {
    TempFolder folder;
    WriteInputs(folder);
    WriteText(folder, "out.h", kOldContent);
    const std::map<std::string, std::string> before = Snapshot(folder);
    const std::string writeError = "kestrin-convert: write error: ";

    // The last value makes the reading end of standard output disappear. A program that let the
    // broken pipe's signal end it would give neither status 2 nor a message.
    ProcessInput readerGone = {{kEpoch}, "", "", true};
    Outcome run = RunConvert(folder, {"-o", "out.h", "img/good.bmp"}, readerGone);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.substr(0, writeError.size()), writeError) << run.err;
    // Exactly one line: the failure must be reported once, not again for each further write or
    // when the stream is closed.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(Snapshot(folder), before);

    // Help has its own way to standard output, without a conversion, and is held to the same
    // ending.
    Outcome help = RunConvert(folder, {"--help"}, readerGone);
    EXPECT_EQ(help.status, 2);
    EXPECT_EQ(help.err.substr(0, writeError.size()), writeError) << help.err;
}

// A closed standard input is named standard input, as a list and as a FILE.
TEST(KestrinConvertForBuilds, ClosedStandardInputIsNamedSo) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows starts a program without standard input with no handle at all";
#endif
    TempFolder folder;
    WriteInputs(folder);
    const std::map<std::string, std::string> before = Snapshot(folder);
    ProcessInput closed = {{kEpoch}, "", ""};
    // Closed is not the same as empty: an empty list reads well and leads to the usage error for
    // no FILE, while here the reading itself fails.
    closed.standardInputClosed = true;
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"-q", "-o", "out.h", "img/good.bmp", "--files-from", "-"},
             {"-q", "-o", "out.h", "-", "img/good.bmp"}}) {
        // The fifth argument differs between the two commands, "--files-from" in one and the
        // picture in the other, so it is enough to tell which failed.
        SCOPED_TRACE(arguments[4]);
        Outcome outcome = RunConvert(folder, arguments, closed);
        // Status 2 in both uses: a standard input that cannot be read is an input/output error,
        // unlike a picture from it that is read and refused, which gives 1.
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.err, "kestrin-convert: standard input: Bad file descriptor\n");
        EXPECT_EQ(Snapshot(folder), before);
    }
}

TEST(KestrinConvertForBuilds, HelpListsEveryOption) {
    TempFolder folder;
    Outcome help = RunConvert(folder, {"--help"});
    ASSERT_EQ(help.status, 0);
    // Goes through the program's own table of options, so a new row is checked here without a
    // change to the test.
    for (const cli::OptionRow& row : cli::OptionRows()) {
        // The line end in front ties the option to the start of a line. A row with the short
        // letter o and the long name output must read "  -o, --output"; one without a letter has
        // six blanks instead, so that the long names stand in one column.
        std::string option =
            row.Short != 0 ? std::string("\n  -") + row.Short + ", --" : std::string("\n      --");
        option += row.Long;
        // Null marks an option that takes no value. Otherwise the value's name must follow after
        // one blank.
        if (row.Argument != nullptr) {
            option += std::string(" ") + row.Argument;
        }
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    // An environment variable has no row in the table, so its mention is checked separately.
    EXPECT_NE(help.out.find("SOURCE_DATE_EPOCH"), std::string::npos);
}

// A link names the file it leads to: an output or a preview that leads to an
// input is that input.
TEST(KestrinConvertForBuilds, LinksToAnInputAreThatInput) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic and hard links are the POSIX build's";
#endif
    TempFolder folder;
    WriteInputs(folder);
    // The text of a symbolic link is resolved from the folder the link is in, so this relative
    // path works. The hard link is made from an existing file and needs both paths in full.
    fs::create_symlink("img/good.bmp", folder / "soft.png");
    fs::create_hard_link(folder / "img/good.bmp", folder / "hard.h");
    const std::map<std::string, std::string> before = Snapshot(folder);
    // The last case names the bitmap twice without its own path: the input is the symbolic link
    // and the output the hard link. Comparing paths, even with symbolic links resolved, would not
    // show that they are one file; the file's identity has to be compared.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-f", "mono1", "-o", "x.h", "--preview", "soft.png", "img/good.bmp"},
         "the preview soft.png is also an input"},
        {{"-o", "hard.h", "img/good.bmp"}, "the output hard.h is also an input"},
        {{"-o", "hard.h", "--preview", "x.png", "soft.png"}, "the output hard.h is also an input"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        Outcome outcome = RunConvert(folder, arguments, {{kEpoch}, "", ""});
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.err, "kestrin-convert: " + reason + "\n" + kTryHelp);
        // The refusal must come before anything is opened for writing, because writing through
        // either link would destroy the bitmap.
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// A target that is a link keeps being one: the file it points to is replaced,
// with the permissions it had.
TEST(KestrinConvertForBuilds, ReplacedTargetKeepsItsLinkAndPermissions) {
#ifdef _WIN32
    GTEST_SKIP() << "symbolic links and file modes are the POSIX build's";
#endif
    TempFolder folder;
    WriteInputs(folder);
    fs::create_directory(folder / "real");
    WriteText(folder, "real/out.h", kOldContent);
    // Read and write for the owner and read for the group, with nothing for others. A newly
    // created file would commonly be readable by others too, so permissions that were not carried
    // over show up.
    fs::permissions(folder / "real/out.h",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    fs::create_symlink("real/out.h", folder / "out.h");

    ASSERT_EQ(RunConvert(folder, {"-q", "-o", "out.h", "img/good.bmp"}, {{kEpoch}, "", ""}).status,
              0);
    // Renaming a finished file onto the link's path would put a plain file in its place and leave
    // the real one old. This check and the next one rule out both halves of that.
    EXPECT_TRUE(fs::is_symlink(folder / "out.h"));
    EXPECT_EQ(ReadFile(folder / "real/out.h"), Header(1, GoodBlock(true)));
    EXPECT_EQ(fs::status(folder / "real/out.h").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // A default directory_iterator is the end, so the distance counts the entries. One means that
    // only out.h is there and no temporary file was left next to the real target.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "real"), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace kestrin::testing
