#pragma once

#include <cstdint>
#include <string>

#include "state/run_state.h"

namespace kestrin {

// The writer's stages. Every write is checked; a failure is an IoError.

// Creates the output file (emptied if it exists) and, for a header, writes
// its three opening lines. Returns whether the file was created; in header
// mode a failed creation shows as an IoError of code 103 on the first line.
// A path that names one of the run's inputs is never created.
bool OpenOutput(RunState& run, const std::string& OutputPath, std::int32_t inputCount);

// The number of bytes the current bitmap takes in a row of the array.
std::int64_t BitmapRowBytes(const RunState& run);

// Once the array's row size is fixed, a bitmap that does not fit a row is
// rejected with an error box. Returns whether the bitmap fits.
bool CheckBitmapFitsRow(RunState& run);

// The declaration of the array, its row size fixed by the current bitmap.
void WriteArrayDeclaration(RunState& run);

// The comment block that names the current bitmap and gives its size and format.
void WriteBitmapComment(RunState& run);

// The current bitmap's values, top row first, each row left to right.
void WritePixelData(RunState& run, bool lastInput);

// Closes the array if no data block did, closes the file and logs "Files closed".
void CloseOutput(RunState& run);

}  // namespace kestrin
