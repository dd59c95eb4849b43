// kestrin-convert's pixel formats: each one's whole header and binary file,
// the last of -c, -m and -f winning, and the usage errors of the format
// options.

#include <gtest/gtest.h>

#include <set>

#include "bitmap_builder.h"
#include "convert_process.h"
#include "state/pixel_format.h"
#include "temp_folder.h"

namespace kestrin::testing {
namespace {

// 2024-05-07 09:41:27 UTC: the moment of the expected files, as the C locale
// writes it.
const std::pair<std::string, std::string> kEpoch = {"SOURCE_DATE_EPOCH", "1715074887"};

// Builds the name from format and extension: "mono1" and ".dat" read odd_mono1.dat.expected.
std::string Expected(const std::string& format, const std::string& extension) {
    return ReadFile(std::string(KESTRIN_TEST_DATA) + "/formats/odd_" + format + extension +
                    ".expected");
}

// Options and result are kept apart because the last choice wins: -f mono1 followed by -c must
// give the rgb888 files, and no option at all gives them too.
struct FormatCase {
    std::vector<std::string> options;
    const char* expectedFormat;  // the format whose expected files the run must give
};

// Every case runs twice in its folder, once for the header and once for the binary file; the
// extensions keep the two outputs apart.
TEST(KestrinConvertFormats, EachFormatGivesItsExpectedFiles) {
    const FormatCase cases[] = {
        {{}, "rgb888"},
        {{"-f", "rgb888"}, "rgb888"},
        {{"--format=grey8"}, "grey8"},
        {{"-f", "rgb565"}, "rgb565"},
        {{"--format=RGB565"}, "rgb565"},
        {{"-f", "Mono1"}, "mono1"},
        {{"-f", "rgb565le"}, "rgb565le"},
        {{"--format", "rgb332"}, "rgb332"},
        {{"-f", "mono1"}, "mono1"},
        {{"-m"}, "grey8"},
        {{"-f", "rgb565", "-m"}, "grey8"},
        {{"-m", "-f", "rgb332"}, "rgb332"},
        {{"-f", "mono1", "-c"}, "rgb888"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.expectedFormat);
        TempFolder folder;
        folder.Write("odd.bmp", BuildBitmap(PatternBitmap(11, 3)));
        for (const char* type : {"-H", "-b"}) {
            std::vector<std::string> arguments = {"-q", type};
            arguments.insert(arguments.end(), c.options.begin(), c.options.end());
            arguments.push_back("./odd.bmp");  // a bare name gives no bitmap name
            Outcome outcome = RunConvert(folder, arguments, ProcessInput{{kEpoch}, "", ""});
            EXPECT_EQ(outcome.status, 0) << outcome.err;
            EXPECT_EQ(outcome.err, "");
            const std::string extension = type == std::string("-H") ? ".h" : ".dat";
            EXPECT_EQ(ReadFile(folder / ("odd" + extension)),
                      Expected(c.expectedFormat, extension));
        }
    }
}

// Derives the inverted file from the stored plain one, so no second expected file is needed.
// Eleven pixels take 2 bytes a row, 6 bytes for the three rows.
TEST(KestrinConvertFormats, InvertFlipsTheBitsOfMono1Only) {
    TempFolder folder;
    folder.Write("odd.bmp", BuildBitmap(PatternBitmap(11, 3)));
    ASSERT_EQ(RunConvert(folder, {"-q", "-b", "-f", "mono1", "--invert", "odd.bmp"}).status, 0);
    const std::string plain = Expected("mono1", ".dat");
    const std::string inverted = ReadFile(folder / "odd.dat");
    // Has to stop the test on a mismatch, as the loop indexes both texts by the length of the
    // plain one.
    ASSERT_EQ(inverted.size(), plain.size());
    // Two bytes a row: eight pixels, then three pixels and five unused bits.
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Bits after the last pixel must stay 0 when inverted. A second byte of 0xA0 becomes 0x5F,
        // and the mask 0xE0 keeps its top three bits: 0x40.
        const unsigned used = i % 2 == 0 ? 0xFF : 0xE0;
        // The cast to unsigned char prevents sign extension of bytes from 0x80 up; the mask also
        // clears the high bits that ~ sets after promotion to int.
        EXPECT_EQ(static_cast<unsigned char>(inverted[i]),
                  (~static_cast<unsigned char>(plain[i])) & used)
            << "byte " << i;
    }
}

TEST(KestrinConvertFormats, FormatUsageErrors) {
    TempFolder folder;
    // With -f mono1 --invert -m the final -m makes the format grey8, so --invert no longer fits
    // although mono1 was named.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"-f", "rgb999", "a.bmp"},
         "kestrin-convert: unknown FORMAT 'rgb999': rgb888, grey8, rgb565, rgb565le, rgb332, "
         "mono1, grey4, grey2, alpha8, alpha1, file, index1, index2, index4 or index8\n"},
        {{"--invert", "a.bmp"}, "kestrin-convert: --invert needs --format mono1, grey2 or grey4\n"},
        {{"-f", "rgb565", "--invert", "a.bmp"},
         "kestrin-convert: --invert needs --format mono1, grey2 or grey4\n"},
        {{"-f", "mono1", "--invert", "-m", "a.bmp"},
         "kestrin-convert: --invert needs --format mono1, grey2 or grey4\n"},
        {{"a.bmp", "-f"}, "kestrin-convert: option '-f' needs an argument\n"},
    };
    for (const auto& [arguments, reason] : cases) {
        SCOPED_TRACE(reason);
        Outcome outcome = RunConvert(folder, arguments);
        EXPECT_EQ(outcome.status, 64);
        EXPECT_EQ(outcome.out, "");
        // Compares the beginning alone, because more text may follow the reason.
        EXPECT_EQ(outcome.err.substr(0, reason.size()), reason);
    }
    // Nothing was put into the folder, so any file found here was made by a refused run.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

// "a, b or c" as its names.
std::set<std::string> NamesIn(std::string list) {
    std::set<std::string> names;
    for (std::size_t end = 0; !list.empty(); list.erase(0, end)) {
        end = std::min(list.find(", "), list.find(" or "));
        names.insert(list.substr(0, end));
        end = end == std::string::npos ? list.size() : end + (list[end] == ',' ? 2 : 4);
    }
    return names;
}

struct TraitOption {
    std::vector<std::string> option;
    bool PixelFormatTraits::*trait;
};

// An option that only some formats take is taken with exactly those of the
// format table that have its trait, and refused with the others in a message
// that names every one of them.
TEST(KestrinConvertFormats, FormatOnlyOptionsGoWithTheFormatsWhoseTraitTheyNeed) {
    const TraitOption options[] = {
        {{"--invert"}, &PixelFormatTraits::Inverts},
        {{"--dither", "atkinson"}, &PixelFormatTraits::Dithers},
        {{"--bit-order", "lsb"}, &PixelFormatTraits::HasBitOrder},
        {{"--pages"}, &PixelFormatTraits::HasPages},
        {{"--palette", "rgb888"}, &PixelFormatTraits::Indexed},
    };
    TempFolder folder;
    for (const TraitOption& option : options) {
        std::set<std::string> having;
        for (const PixelFormatTraits& traits : kPixelFormats) {
            if (traits.*option.trait) {
                having.insert(std::string(traits.Name));
            }
        }
        for (const PixelFormatTraits& traits : kPixelFormats) {
            SCOPED_TRACE(option.option.front() + " with " + std::string(traits.Name));
            // A panel is named by --panel, every other format by -f.
            std::vector<std::string> arguments = {
                "--dry-run", IsPanel(traits.Format) ? "--panel" : "-f", std::string(traits.Name)};
            arguments.insert(arguments.end(), option.option.begin(), option.option.end());
            arguments.push_back("missing.bmp");
            const Outcome outcome = RunConvert(folder, arguments);
            if (traits.*option.trait) {
                EXPECT_EQ(outcome.status, 1) << outcome.err;
                continue;
            }
            ASSERT_EQ(outcome.status, 64);
            const std::string start =
                "kestrin-convert: " + option.option.front() + " needs --format ";
            const std::string message = outcome.err.substr(0, outcome.err.find('\n'));
            ASSERT_TRUE(message.starts_with(start)) << message;
            std::set<std::string> named = NamesIn(message.substr(start.size()));
            // The dither's message names the index formats as one, and the panels.
            if (named.erase("an index format") > 0) {
                for (const PixelFormatTraits& index : kPixelFormats) {
                    if (index.Indexed) {
                        named.insert(std::string(index.Name));
                    }
                }
            }
            if (named.erase("a --panel") > 0) {
                for (const PixelFormatTraits& panel : kPixelFormats) {
                    if (IsPanel(panel.Format)) {
                        named.insert(std::string(panel.Name));
                    }
                }
            }
            EXPECT_EQ(named, having);
        }
    }
}

}  // namespace
}  // namespace kestrin::testing
