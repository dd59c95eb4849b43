#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "state/picture_decoder.h"
#include "state/run_state.h"

namespace kestrin {

// The way of every input that is not a plain 24-bit bitmap, for front ends
// that bring decoders (RunOptions::Profile).

// The decoder for the open input, judged by its first bytes; nullptr when the
// input goes the plain bitmap's way: a bottom-up 24-bit bitmap without
// compression and nothing asked that changes its pixels, a file too short to
// tell, or content that no decoder knows (refused there as no bitmap).
const PictureDecoder* PictureDecoderFor(RunState& run);

// Decodes the open input and writes each of its frames as a bitmap of the
// run; the last of them closes the array when `lastInput`. A refusal sets
// FileError. Logs no result line.
void ConvertPicture(RunState& run, const PictureDecoder& decoder, bool lastInput);

// How many bitmaps the run's inputs give with every frame of an animation:
// for the header's first line, which is written before any input is read.
// An input that cannot be read or counted counts as one.
std::int32_t CountBitmaps(const RunOptions& options, std::span<const std::string> inputs);

}  // namespace kestrin
