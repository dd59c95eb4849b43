#pragma once

#include "state/run_state.h"

namespace kestrin {

// The reader's stages, called in this order for every input of a run. They
// reject an input by setting FileError and speak only through the feedback.

// Rejects the current input: the box first, its log line once the box is
// closed (none when logLine is null), FileError last.
void RejectInput(RunState& run, const char* boxText, const char* caption, const char* logLine);

// Clears FileError and opens InputPath for reading; an input that cannot be
// opened or is empty is rejected with an error box.
void OpenInput(RunState& run);

// Empty when a bitmap of this size fits the run's store, else the text of
// its refusal; RejectLargeBitmap refuses it with that text.
std::string BitmapSizeRefusal(const RunState& run, std::int64_t width, std::int64_t height);
void RejectLargeBitmap(RunState& run, const std::string& refusal);

// Checks the signature and reads the dimensions. False when the input was
// rejected before its dimensions were known.
bool ReadBitmapHeader(RunState& run);

// Reads and checks the bits per pixel and the compression.
void ReadPixelFormat(RunState& run);

// Reads and encodes every pixel into the pixel buffer.
void ReadPixels(RunState& run);

// For a front end with words of its own (RunOptions::SystemReasonText): the
// stages above found the file's end inside the bitmap, where the window's run
// ends. A file that ended inside its signature is refused as no bitmap and
// gets false, as from ReadBitmapHeader; any other is refused as cut short.
bool RejectCutBitmap(RunState& run);

}  // namespace kestrin
