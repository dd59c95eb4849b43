/*
 * Runs one fuzzer input through the bitmap conversion in every pairing of header or binary with
 * colour or grey, and compares the runs with each other and with the file itself. Each run is
 * recorded and checked alone first; the later comparisons rely on those checks having passed.
 * Header runs come before binary ones because their values are kept and held against the binary
 * bytes. A last run takes the same file twice.
 */
#include "run_harness.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "fixed_clock.h"
#include "harness_support.h"
#include "platform/date_time_text.h"
#include "run/conversion_run.h"
#include "temp_folder.h"

namespace kestrin::fuzzing {

namespace {

// inputs must not be empty, as its first entry is also passed on its own.
Outcome Run(const std::vector<std::string>& inputs, bool header, bool color) {
    const auto count = static_cast<std::int32_t>(inputs.size());
    return Recorded([&](Outcome& outcome) {
        RunConversion(count, inputs, inputs.front(), header ? "Header" : "Binary",
                      color ? "Color" : "Mono", outcome.feedback, outcome.outputPath);
    });
}

// The length is compared first because the unsigned subtraction would wrap round for a text
// shorter than the tail.
bool EndsWith(const std::string& text, std::string_view tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The first line that starts with the label decides, and nullopt means that no line does.
std::optional<long long> LoggedNumber(const std::vector<std::string>& lines,
                                      std::string_view label) {
    for (const auto& line : lines) {
        if (line.rfind(label, 0) == 0) {
            return std::stoll(line.substr(label.size()));
        }
    }
    return std::nullopt;
}

// The colour bytes a converted bitmap must give, worked out here on their own
// from the file: rows from the pixel-data offset (54 at the least), each
// padded to four bytes, written top row first, red, green, blue.
std::string ExpectedColorBytes(const std::uint8_t* data, std::size_t size, long long width,
                               long long height) {
    // The offset is stored low byte first: 0x36, 0, 0, 0 gives 54. This reads bytes 10 to 13
    // unchecked, so data must hold at least 14 bytes; the caller asks only after a finished
    // conversion.
    std::uint32_t offset = 0;
    for (int i = 0; i < 4; ++i) {
        offset |= static_cast<std::uint32_t>(data[10 + i]) << (8 * i);
    }
    const long long start = offset > 54 ? offset : 54;
    // width % 4 is exactly the padding, since 3 * width + width is a multiple of four. Width 3
    // gives 9 + 3 = 12 bytes a row, width 5 gives 15 + 1 = 16.
    const long long stride = 3 * width + width % 4;
    std::string bytes;
    for (long long row = height - 1; row >= 0; --row) {
        for (long long column = 0; column < width; ++column) {
            const long long at = start + row * stride + 3 * column;
            if (at + 2 >= static_cast<long long>(size)) {
                // This text is 34 bytes long, which is no multiple of three, so it can never equal
                // a colour output that has passed CheckOne's size test.
                return "(pixel beyond the end of the file)";
            }
            // Pixels are stored blue, green, red, so they are read backwards to give red first.
            bytes.push_back(static_cast<char>(data[at + 2]));
            bytes.push_back(static_cast<char>(data[at + 1]));
            bytes.push_back(static_cast<char>(data[at]));
        }
    }
    return bytes;
}

// The values of a header file's data lines, as bytes.
std::string HeaderValues(const std::string& text) {
    std::string bytes;
    // The search starts at the line with the opening brace, so that a "0x" in the text before it
    // is not taken for a value. Without such a line the result is empty.
    std::size_t at = text.find("\r\n{\r\n");
    while (at != std::string::npos && (at = text.find("0x", at)) != std::string::npos) {
        // Two hex digits are read after each "0x" and all four characters skipped: "0x1F" adds the
        // byte 31.
        bytes.push_back(static_cast<char>(std::stoi(text.substr(at + 2, 2), nullptr, 16)));
        at += 4;
    }
    return bytes;
}

// What every run over a regular file in a writable folder must show,
// whatever the bytes.
std::string CheckOne(const Outcome& run, bool header, bool color, const std::string& name) {
    const std::vector<std::string> log = run.feedback.LogAndBoxes();
    if (const std::string box = BoxWithUnknownCaption(log); !box.empty()) {
        return name + ": a box with an unknown caption: " + box;
    }
    if (run.outputPath != Folder() / (header ? "input.h" : "input.dat")) {
        return name + ": unexpected output path " + run.outputPath;
    }
    if (run.ioError) {
        // The file is regular and readable, so running out of bytes is the
        // only failure it can cause.
        if (*run.ioError != 100) {
            return name + ": IoError " + std::to_string(*run.ioError);
        }
        // An error that ends the run must come before the closing message, so finding both means
        // the run carried on after it had reported its end.
        if (Contains(log, kFilesClosedLine)) {
            return name + ": \"Files closed\" before an IoError";
        }
        return {};
    }
    if (log.empty() || log.back() != kFilesClosedLine) {
        return name + ": the run did not end with \"Files closed\"";
    }
    const bool converted = Contains(log, kConversionFinishedLine);
    const std::optional<long long> pixels = LoggedNumber(log, "total pixel size=");
    // Once reading is announced, the total must have been logged and be within the limit; exactly
    // 413000 still passes.
    if (Contains(log, "reading BMP file...") && (!pixels || *pixels > 413000)) {
        return name + ": pixels read beyond the limit";
    }
    if (converted && !header) {
        // Grey writes one byte a pixel and colour three, so 2 x 2 pixels make 4 or 12 bytes.
        long long expected = *pixels * (color ? 3 : 1);
        if (static_cast<long long>(run.output.size()) != expected) {
            return name + ": binary output of " + std::to_string(run.output.size()) +
                   " bytes, expected " + std::to_string(expected);
        }
    }
    // This also covers runs that stopped without converting: whatever was written must still open
    // with the prolog and end on a whole line. Only a header without any output is let through.
    if (header && !run.output.empty()) {
        if (run.output.rfind("/* HEADERFILE CONTAINING ", 0) != 0 ||
            !EndsWith(run.output, "\r\n")) {
            return name + ": header output without its prolog or last line end";
        }
        // The closing is asked for only when there were pixels, as a bitmap of 0 x 7 can finish
        // with no array to close.
        if (converted && *pixels > 0 && !EndsWith(run.output, "\r\n} };\r\n")) {
            return name + ": a converted bitmap whose array is not closed";
        }
    }
    return {};
}

}  // namespace

std::string ConvertInAllModes(const std::uint8_t* data, std::size_t size) {
    static const bool clockFixed = (SetClockForTesting(kestrin::testing::FixedMoment), true);
    (void)clockFixed;

    const std::string input =
        Folder().Write("input.bmp", std::vector<std::uint8_t>(data, data + size));

    std::string headerColor;
    std::string headerGrey;
    // The header pass has to be first: it fills headerColor and headerGrey, which the binary pass
    // reads.
    for (bool header : {true, false}) {
        Outcome color = Run({input}, header, true);
        Outcome grey = Run({input}, header, false);
        const char* type = header ? "Header" : "Binary";
        // The address tells which of the two runs is being checked, and so which size and name
        // apply.
        for (const auto* run : {&color, &grey}) {
            std::string problem =
                CheckOne(*run, header, run == &color,
                         std::string(type) + (run == &color ? " Color" : " Mono"));
            if (!problem.empty()) {
                return problem;
            }
        }
        // The colour changes the bytes written, never what the run says.
        if (color.feedback.events != grey.feedback.events || color.ioError != grey.ioError) {
            return std::string(type) + ": colour and grey runs told different stories";
        }
        // This holds for unfinished runs too: when the bytes run out, both outputs must have
        // stopped after the same pixel. Two empty outputs also agree.
        if (!header && grey.output.size() * 3 != color.output.size()) {
            return "Binary: colour output is not three times the grey one";
        }
        if (header) {
            headerColor = HeaderValues(color.output);
            headerGrey = HeaderValues(grey.output);
        } else if (!color.ioError &&
                   Contains(color.feedback.LogAndBoxes(), kConversionFinishedLine)) {
            const std::vector<std::string> log = color.feedback.LogAndBoxes();
            // The file's own bytes are the reference here, with only the width and height taken
            // from the log. Grey has no such reference; it is compared by size and with its header
            // values.
            if (color.output != ExpectedColorBytes(data, size, *LoggedNumber(log, "resolution x="),
                                                   *LoggedNumber(log, "resolution y="))) {
                return "Binary Color: the bytes differ from the file's pixels";
            }
            if (headerColor != color.output || headerGrey != grey.output) {
                return "Header and Binary hold different values";
            }
        }
    }

    // Two inputs exercise what only later inputs do: the appended blocks and
    // the closing of the array by the last one.
    Outcome twice = Run({input, input}, true, true);
    // A run ended by an IoError is left at that, as the single runs have already checked the error
    // code for this file.
    if (!twice.ioError) {
        const std::vector<std::string> log = twice.feedback.LogAndBoxes();
        if (log.empty() || log.back() != kFilesClosedLine) {
            return "Header twice: the run did not end with \"Files closed\"";
        }
        if (!twice.output.empty() && !EndsWith(twice.output, "\r\n")) {
            return "Header twice: output without its last line end";
        }
    }
    return {};
}

}  // namespace kestrin::fuzzing
