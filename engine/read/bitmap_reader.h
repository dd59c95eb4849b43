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

// Checks the signature and reads the dimensions. False when the input was
// rejected before its dimensions were known.
bool ReadBitmapHeader(RunState& run);

// Reads and checks the bits per pixel and the compression.
void ReadPixelFormat(RunState& run);

// Reads and encodes every pixel into the pixel buffer.
void ReadPixels(RunState& run);

}  // namespace kestrin
