#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pixel_format.h"

namespace kestrin {

// What a front end may set for a run beyond the output type and colour. The
// defaults give the window's run.
struct RunOptions {
    // The output file; empty: named after the first input.
    std::string OutputPathOverride;

    // The name of the header's array. The front end vouches that it is a
    // valid identifier.
    std::string ArrayName = "bitmaps";

    // Where the output file is physically created, given the path it is
    // known by (shown, logged and compared with the inputs). Empty: at that
    // path. An empty result makes the creation fail.
    std::function<std::string(const std::string& outputPath)> CreationPathFor;

    // The moment that the header's CREATED line shows, in seconds since
    // 1970-01-01 00:00:00 UTC, shown in UTC. Empty: the current local time.
    std::optional<std::int64_t> CreatedUtcSeconds;

    // How pixels become bytes. Empty: as the colour caption says, RGB888 for
    // "Color", the grey value otherwise.
    std::optional<PixelFormat> Format;

    // Mono1 only: every pixel's bit flipped.
    bool Invert = false;
};

}  // namespace kestrin
