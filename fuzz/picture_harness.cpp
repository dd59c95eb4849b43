/*
 * Runs one input file through a fixed set of conversions in this process and describes the first
 * run that breaks an expectation. ConvertPictureInSeveralWays writes the bytes to a file once,
 * then hands each Way to Run, which converts and records, and passes the Outcome to CheckOne,
 * which judges the log, the error and the output. A picture that is refused is a good result, as
 * long as the run ends in the expected manner. The clock and the ways are set up on the first call
 * and, like the temporary folder, serve later inputs too.
 */
#include "picture_harness.h"

#include <optional>
#include <string_view>
#include <vector>

#include "fixed_clock.h"
#include "harness_support.h"
#include "picture_decoders.h"
#include "platform/date_time_text.h"
#include "run/conversion_run.h"
#include "temp_folder.h"

namespace kestrin::fuzzing {

namespace {

// One set of conversion settings with its check. The name begins every problem text, so it should
// tell the ways apart. The check is a plain function pointer, so its lambdas can capture nothing
// and must work from the logged size or from constants.
struct Way {
    const char* name;
    bool header;
    PixelFormat format;
    PictureOptions picture;
    // The bytes a converted picture must give in binary, given its logged
    // width and height; nullopt: not checked.
    std::optional<long long> (*bytesFor)(long long width, long long height);
};

Outcome Run(const std::string& input, const Way& way) {
    RunOptions options;
    // The command line's ways, but for its words of the system's reasons.
    options.Profile =
        PictureProfile{[](int code) { return "system error " + std::to_string(code); }};
    options.Decoders = cli::CommandLineDecoders();
    options.Format = way.format;
    options.Picture = way.picture;
    const std::vector<std::string> inputs = {input};
    return Recorded([&](Outcome& outcome) {
        outcome.feedback.pumping = false;
        // The colour mode is derived from the pixel format, so a new way cannot give the two in
        // contradiction.
        RunConversion(1, inputs, input, way.header ? "Header" : "Binary",
                      ReadsColour(way.format) ? "Color" : "Mono", outcome.feedback,
                      outcome.outputPath, options);
    });
}

// Keeps the number of the last line that starts with the label: "resolution x=2" gives 2 for the
// label "resolution x=". std::stoll throws when no number follows, so the label must include
// everything up to the digits.
std::optional<long long> LastLoggedNumber(const std::vector<std::string>& lines,
                                          std::string_view label) {
    std::optional<long long> number;
    for (const auto& line : lines) {
        if (line.rfind(label, 0) == 0) {
            number = std::stoll(line.substr(label.size()));
        }
    }
    return number;
}

std::vector<Way> Ways() {
    Way plain{"binary rgb888", false, PixelFormat::Rgb888, {}, nullptr};
    // Three bytes for each pixel and no row padding: a 2x1 picture must give 6 bytes.
    plain.bytesFor = [](long long width, long long height) -> std::optional<long long> {
        return 3 * width * height;
    };
    // The size check stays null here because header text has no simple length; CheckOne looks at
    // its opening and closing text instead.
    Way frames{
        "header mono1, every frame dithered and resized", true, PixelFormat::Mono1, {}, nullptr};
    frames.picture.AllFrames = true;
    frames.picture.DitherMethod = Dither::Atkinson;
    frames.picture.ResizeWidth = 24;
    Way turned{
        "binary grey4, turned, mirrored and covered", false, PixelFormat::Grey4, {}, nullptr};
    turned.picture.RotateDegrees = 90;
    turned.picture.FlipHorizontal = true;
    turned.picture.ResizeWidth = 9;
    turned.picture.ResizeHeight = 7;
    turned.picture.ResizeFit = Fit::Cover;
    turned.picture.Filter = ResizeFilter::Nearest;
    turned.picture.DitherMethod = Dither::Bayer4;
    // The box is 9x7 whatever the picture's size, and the turn does not swap it. Nine pixels of 4
    // bits take 4.5 bytes, rounded up to 5 in each of 7 rows, so 35 bytes; a swapped 7x9 box would
    // give 36.
    turned.bytesFor = [](long long, long long) -> std::optional<long long> { return 5 * 7; };
    // The palette's way: its histogram, median cut and k-means over whatever
    // colours a picture brings, and dithering against the palette.
    Way indexed{"binary index4, stretched and dithered", false, PixelFormat::Index4, {}, nullptr};
    indexed.picture.ResizeWidth = 13;
    indexed.picture.ResizeHeight = 5;
    indexed.picture.ResizeFit = Fit::Stretch;
    indexed.picture.DitherMethod = Dither::FloydSteinberg;
    indexed.bytesFor = [](long long, long long) -> std::optional<long long> {
        // A palette of 16 entries of two bytes, then 13 pixels of 4 bits rounded up to 7 bytes in
        // each of 5 rows: 32 + 35 = 67 bytes.
        return 16 * 2 + 7 * 5;
    };
    return {plain, frames, turned, indexed};
}

std::string CheckOne(const Outcome& run, const Way& way) {
    const std::string name = way.name;
    const std::vector<std::string> log = run.feedback.LogAndBoxes();
    // This comes before the error check, so that runs ended by an IoError have their boxes checked
    // too.
    if (const std::string box = BoxWithUnknownCaption(log); !box.empty()) {
        return name + ": a box with an unknown caption: " + box;
    }
    if (run.ioError) {
        // Only the plain bitmap's byte-by-byte reading may run out of bytes.
        if (*run.ioError != 100 || ContainsLineStartingWith(log, "picture format: ")) {
            return name + ": IoError " + std::to_string(*run.ioError);
        }
        // An accepted error ends the check: such a run owes neither the closing line nor a whole
        // output.
        return {};
    }
    if (log.empty() || log.back() != kFilesClosedLine) {
        return name + ": the run did not end with \"Files closed\"";
    }
    // Without this line the picture was refused, and nothing is asked of the output.
    const bool converted = Contains(log, kConversionFinishedLine);
    if (converted && !way.header && way.bytesFor != nullptr) {
        const auto width = LastLoggedNumber(log, "resolution x=");
        const auto height = LastLoggedNumber(log, "resolution y=");
        if (!width || !height) {
            return name + ": converted without its resolution lines";
        }
        const auto expected = way.bytesFor(*width, *height);
        if (expected && static_cast<long long>(run.output.size()) != *expected) {
            return name + ": binary output of " + std::to_string(run.output.size()) +
                   " bytes, expected " + std::to_string(*expected);
        }
    }
    if (converted && way.header &&
        (run.output.rfind("/* HEADERFILE CONTAINING ", 0) != 0 ||
         run.output.find("\r\n} };\r\n") == std::string::npos)) {
        return name + ": a converted picture whose header is not whole";
    }
    return {};
}

}  // namespace

std::string ConvertPictureInSeveralWays(const std::uint8_t* data, std::size_t size) {
    // The comma expression makes the clock call part of a static's initialisation, so it happens
    // once, before the first conversion, and results do not depend on the time of day.
    static const bool clockFixed = (SetClockForTesting(kestrin::testing::FixedMoment), true);
    (void)clockFixed;
    static const std::vector<Way> ways = Ways();

    const std::string input = Folder().Write("input", std::vector<std::uint8_t>(data, data + size));
    for (const Way& way : ways) {
        std::string problem = CheckOne(Run(input, way), way);
        if (!problem.empty()) {
            return problem;
        }
    }
    return {};
}

}  // namespace kestrin::fuzzing
