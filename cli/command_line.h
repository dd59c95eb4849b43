#pragma once

#include <string>
#include <vector>

#include "lvgl_arguments.h"
#include "state/lvgl_options.h"
#include "state/picture_options.h"
#include "state/pixel_format.h"

namespace kestrin::cli {

// What the arguments ask for. Reading the list files and the environment is
// left to the caller.
struct CommandLine {
    enum class Action { kConvert, kHelp, kListOptions, kVersion, kUsageError };

    Action action = Action::kConvert;
    std::string usageError;  // the reason, for kUsageError

    bool headerMode = true;
    PixelFormat format = PixelFormat::Rgb888;  // -c, -m and -f: the last one wins
    bool invert = false;
    bool quiet = false;
    bool keepGoing = false;
    bool dryRun = false;
    std::string outputPath;  // empty: named after the first input; "-": standard output
    std::string arrayName = "bitmaps";
    bool arrayNameGiven = false;
    std::vector<std::string> files;
    std::vector<std::string> fileLists;  // --files-from, in the order given

    PictureOptions picture;
    LayoutOptions layout;
    std::string previewPath;  // empty: no preview
    int previewScale = 1;

    // --lvgl and its options as given, and resolved.
    LvglArguments lvglArguments;
    LvglOptions lvgl;
};

CommandLine ParseCommandLine(int argc, char* argv[]);

// The line that follows a usage error.
extern const char* const kTryHelp;

}  // namespace kestrin::cli
