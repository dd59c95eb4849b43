#pragma once

#include <string>
#include <vector>

#include "state/picture_options.h"
#include "state/pixel_format.h"

namespace kestrin::cli {

// What the arguments ask for. Reading the list files and the environment is
// left to the caller.
struct CommandLine {
    enum class Action { kConvert, kHelp, kVersion, kUsageError };

    Action action = Action::kConvert;
    std::string usageError;  // the reason, for kUsageError

    bool headerMode = true;
    PixelFormat format = PixelFormat::Rgb888;  // -c, -m and -f: the last one wins
    bool invert = false;
    bool quiet = false;
    bool keepGoing = false;
    std::string outputPath;  // empty: named after the first input
    std::string arrayName = "bitmaps";
    std::vector<std::string> files;
    std::vector<std::string> fileLists;  // --files-from, in the order given

    PictureOptions picture;
    LayoutOptions layout;
    std::string previewPath;  // empty: no preview
    int previewScale = 1;
};

CommandLine ParseCommandLine(int argc, char* argv[]);

extern const char* const kUsage;

}  // namespace kestrin::cli
