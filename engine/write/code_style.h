#pragma once

#include "platform/output_file.h"
#include "state/collected_bitmaps.h"

namespace kestrin {

// The header styles written once every input has been read.

// --style c: one table of rows as long as the longest bitmap, with the
// bitmaps' widths and heights (or byte counts), for any C or C++ compiler.
void WriteCTable(OutputFile& output, const CollectedHeader& header);

// --style each: one array per bitmap, then the tables and an array of them all.
void WriteEachArrays(OutputFile& output, const CollectedHeader& header);

// --style xbm: an X11 bitmap file of the run's one bitmap.
void WriteXbm(OutputFile& output, const CollectedHeader& header);

// The name of a bitmap's own array in --style each, after the array name:
// the stem with every character outside A-Z, a-z, 0-9 and _ made an _, and an
// _ before a leading digit.
std::string StemIdentifier(const std::string& stem);

}  // namespace kestrin
