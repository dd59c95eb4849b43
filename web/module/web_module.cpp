// What the page calls in its module: a run of kestrin-convert over files in
// the module's memory, what the run did with each of them, and the table of
// kestrin-convert's options that the page builds its controls from (the
// program itself cannot run while the page is built, so the module gives the
// table's JSON).

#include <emscripten.h>
#include <fcntl.h>
#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "cli_feedback.h"
#include "option_help.h"
#include "preview_png.h"

int kestrin_convert_main(int argc, char* argv[]);

extern "C" {

// kestrin-convert with these arguments (argv[0] included), in the module's
// current folder. Its standard output and error go to the files
// /tmp/kestrin-stdout and /tmp/kestrin-stderr, which the page reads after the
// run: they are no terminal, as a pipe would not be. The program closes
// standard output at its end, as a command line program must; each run opens
// it anew.
EMSCRIPTEN_KEEPALIVE int kestrin_web_run(int argc, char** argv) {
    kestrin::cli::gPreviewCompressionLevel = 1;
    std::fflush(stderr);
    const int out = open("/tmp/kestrin-stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/tmp/kestrin-stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0 || err < 0) {
        return 2;
    }
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    close(out);
    close(err);
    std::clearerr(stdout);
    std::clearerr(stderr);
    // A run that stopped inside a cluster of short options leaves getopt in it.
    optreset = 1;
    const int status = kestrin_convert_main(argc, argv);
    std::fflush(stderr);
    return status;
}

// What the last run did with each input, as JSON: [{path, kind, width,
// height, frames, convertedWidth, convertedHeight, format, dataBytes,
// converted, reason}...], in the order of the inputs; empty when the run
// did not start.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_report() {
    static std::string json;
    json = "[";
    for (const kestrin::InputReport& input : kestrin::cli::LastRunReports()) {
        if (json.size() > 1) {
            json += ",\n";
        }
        json += "{\"path\":" + kestrin::cli::JsonText(input.Path) +
                ",\"kind\":" + kestrin::cli::JsonText(input.Kind) +
                ",\"width\":" + std::to_string(input.Width) +
                ",\"height\":" + std::to_string(input.Height) +
                ",\"frames\":" + std::to_string(input.Frames) +
                ",\"convertedWidth\":" + std::to_string(input.ConvertedWidth) +
                ",\"convertedHeight\":" + std::to_string(input.ConvertedHeight) +
                ",\"format\":" + kestrin::cli::JsonText(input.Format) +
                ",\"dataBytes\":" + std::to_string(input.DataBytes) +
                ",\"converted\":" + (input.Converted ? "true" : "false") +
                ",\"reason\":" + kestrin::cli::JsonText(input.Reason) + "}";
    }
    json += "]";
    return json.c_str();
}

// The picture PATH of the module's files decoded and fitted into width x
// height by a run of the program itself (rgb888 over white; the row fitter
// holds a big photo's memory to a few rows), so that the page never hands
// the browser a picture to decode at its full size: two int32, the width and
// height with the picture's aspect, then that many RGBA pixels; nullptr when
// the run refused the picture.
EMSCRIPTEN_KEEPALIVE const unsigned char* kestrin_web_thumbnail(const char* path, int width,
                                                                int height) {
    static std::vector<unsigned char> thumbnail;
    const char* const pixels = "/tmp/kestrin-thumbnail.dat";
    std::string box = std::to_string(width) + "x" + std::to_string(height);
    std::string words[] = {"kestrin-convert",
                           "-q",
                           "-b",
                           "-f",
                           "rgb888",
                           "--background",
                           "FFFFFF",
                           "--resize",
                           box,
                           "-o",
                           pixels,
                           "--",
                           path};
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    std::remove(pixels);
    const int status = kestrin_web_run(static_cast<int>(argv.size()) - 1, argv.data());
    const auto& reports = kestrin::cli::LastRunReports();
    if (status != 0 || reports.empty() || !reports.front().Converted) {
        return nullptr;
    }
    // --fit contain centres the picture between bars of the background: the
    // thumbnail is the picture without them.
    const kestrin::InputReport& input = reports.front();
    const double scale = std::min(static_cast<double>(width) / static_cast<double>(input.Width),
                                  static_cast<double>(height) / static_cast<double>(input.Height));
    const int shownWidth = std::clamp(
        static_cast<int>(std::lround(static_cast<double>(input.Width) * scale)), 1, width);
    const int shownHeight = std::clamp(
        static_cast<int>(std::lround(static_cast<double>(input.Height) * scale)), 1, height);
    const int left = (width - shownWidth) / 2;
    const int top = (height - shownHeight) / 2;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
    // The program gives its files the mode that the umask leaves, which
    // emscripten's stub makes none at all.
    chmod(pixels, 0644);
    std::FILE* file = std::fopen(pixels, "rb");
    if (file == nullptr) {
        return nullptr;
    }
    const std::size_t read = std::fread(rgb.data(), 1, rgb.size(), file);
    std::fclose(file);
    if (read != rgb.size()) {
        return nullptr;
    }
    thumbnail.assign(8 + static_cast<std::size_t>(shownWidth) * shownHeight * 4, 255);
    const std::int32_t size[2] = {shownWidth, shownHeight};
    std::copy_n(reinterpret_cast<const unsigned char*>(size), 8, thumbnail.begin());
    for (int y = 0; y < shownHeight; ++y) {
        for (int x = 0; x < shownWidth; ++x) {
            const unsigned char* from =
                rgb.data() + (static_cast<std::size_t>(top + y) * width + left + x) * 3;
            unsigned char* to =
                thumbnail.data() + 8 + (static_cast<std::size_t>(y) * shownWidth + x) * 4;
            std::copy_n(from, 3, to);
        }
    }
    std::remove(pixels);
    return thumbnail.data();
}

// The option table as kestrin-convert --list-options prints it, made once.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_options() {
    static const std::string json = kestrin::cli::OptionsJson();
    return json.c_str();
}

// The output formats' traits, made once.
EMSCRIPTEN_KEEPALIVE const char* kestrin_web_formats() {
    static const std::string json = kestrin::cli::FormatsJson();
    return json.c_str();
}

}  // extern "C"
