#pragma once

#include <cstdint>
#include <vector>

#include "state/palette.h"
#include "state/picture.h"
#include "state/picture_options.h"

namespace kestrin {

// The palette of at most `size` colours (1 to 256) for a fitted picture,
// comparing all four channels, so that transparent pixels of different colours
// stay apart for the formats that keep them (a format without alpha passes a
// picture made opaque). A picture with no more than `size` colours gets
// exactly those, in the order they first appear reading rows from the top,
// each row left to right: that order is the one a user can predict and test
// against. Any other picture is quantised: variance-driven median cut over
// its colour histogram (for 2 to 4 entries along lightness or hue), then a
// few k-means passes, all on integers, so that every machine chooses the same
// palette.
Palette ChoosePalette(const Picture& picture, int size);

// Each pixel's palette index, top row first, each row left to right, one
// byte a pixel (Width·Height of them). The nearest entry is the one with the
// least squared distance over R, G, B and A, the lowest index on a tie.
// Dithering works on the colour channels against the palette's colours and
// never moves alpha, so transparency stays as sharp as the picture's; an
// exact palette is never dithered.
void IndexPixels(const Picture& picture, const Palette& palette, Dither method,
                 std::uint8_t* indices);

// Whether the picture carries its file's own palette of at most `size`
// entries with an index for every pixel, which then go through unchanged.
bool HasOwnPalette(const Picture& picture, int size);
// That palette, exact: each pixel's index is its own.
Palette OwnPaletteOf(const Picture& picture);

// A palette that is given, not chosen: the colours (0xRRGGBB, at most 256)
// as opaque entries in their order, the entries past them 0.
Palette GivenPalette(const std::vector<std::uint32_t>& colours);

// Each pixel's index in a given palette, as IndexPixels gives it, but for
// error diffusion, which is the plain one: rows from the top, each left to
// right, the errors leaving the picture dropped and no limit on the wanted
// values but 0 to 255. A given palette's entries are what the display shows
// (a panel's inks), so the picture's tone is to come out of them whatever
// error it takes.
void IndexPixelsInGiven(const Picture& picture, const Palette& palette, Dither method,
                        std::uint8_t* indices);

}  // namespace kestrin
