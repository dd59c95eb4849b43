/*
 * Checks how input paths are turned into output paths and bitmap names, and that path length is
 * counted in characters.
 */
#include "platform/output_naming.h"

#include <gtest/gtest.h>

namespace kestrin {
namespace {

struct NamingCase {
    const char* input;
    bool headerMode;
    const char* output;
};

// Only a dot after the last slash starts an extension, and the last such dot counts: a.b.bmp keeps
// a.b, while pics.old/logo gains .h and keeps its folder.
const NamingCase kNamingCases[] = {
    {"/pics/logo.bmp", true, "/pics/logo.h"},
    {"/pics/logo.bmp", false, "/pics/logo.dat"},
    {"/pics/LOGO.BMP", true, "/pics/LOGO.h"},
    {"/pics/a.b.bmp", true, "/pics/a.b.h"},
    {"/pics/logo.bmp.txt", false, "/pics/logo.bmp.dat"},
    {"/pics/logo", true, "/pics/logo.h"},
    {"/pics.old/logo", false, "/pics.old/logo.dat"},
    {"/pics/.bmp", true, "/pics/.h"},
    {"/pics/", false, "/pics/.dat"},
    {"logo.bmp", true, "logo.h"},  // a bare name lies in the current folder
    {"logo.bmp", false, "logo.dat"},
    {"logo", true, "logo.h"},
    {"pics.old/logo", true, "pics.old/logo.h"},
};

TEST(OutputNaming, ReplacesTheExtensionOfTheFileNameOnly) {
    for (const auto& c : kNamingCases) {
        EXPECT_EQ(OutputPathFor(c.input, c.headerMode), c.output) << c.input;
    }
}

struct NameCase {
    const char* input;
    const char* name;
};

// Four characters go whatever they are: photo.jpeg keeps its dot, and abcdü, five characters but
// six bytes in UTF-8, leaves a, where cutting bytes would leave ab.
const NameCase kBitmapNames[] = {
    {"/pics/logo.bmp", "logo"}, {"/pics/LOGO.BMP", "LOGO"},
    {"/pics/a.b.bmp", "a.b"},   {"/pics/photo.jpeg", "photo."},
    {"/pics/x.bmp", "x"},       {"/pics/.bmp", ""},
    {"logo.bmp", ""},           {"/pics/Grün.bmp", "Grün"},
    {"/pics/abcdü", "a"},
};

TEST(BitmapName, DropsTheLastFourCharactersOfTheFileName) {
    for (const auto& c : kBitmapNames) {
        EXPECT_EQ(BitmapNameOf(c.input), c.name) << c.input;
    }
}

TEST(PathCharacters, CountsCharactersNotBytes) {
    EXPECT_EQ(PathCharacters("/a/b"), 4u);
    // Four characters, but six bytes in UTF-8.
    EXPECT_EQ(PathCharacters("/ä/ö"), 4u);
}

}  // namespace
}  // namespace kestrin
