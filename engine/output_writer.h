#pragma once

#include <cstdint>
#include <string>

#include "run_state.h"

namespace kestrin {

// The writer's stages. Every write is checked; a failure is an IoError.

// Creates the output file (emptied if it exists) and, for a header, writes
// its three opening lines. Returns whether the file was created; in header
// mode a failed creation shows as an IoError of code 103 on the first line.
bool OpenOutput(RunState& run, const std::string& OutputPath, std::int32_t inputCount);

// The declaration of the array, its row size taken from the current bitmap.
void WriteArrayDeclaration(RunState& run);

// The comment block that names the current bitmap and gives its size and format.
void WriteBitmapComment(RunState& run);

// The current bitmap's values, top row first, each row left to right.
void WritePixelData(RunState& run, bool lastInput);

// Closes the array if no data block did, closes the file and logs "Files closed".
void CloseOutput(RunState& run);

}  // namespace kestrin
