// Times a Convert in the window, from the click to "Files closed", and how
// long events posted meanwhile wait before the window handles them; and, in
// turn with each window run so that both see the same load on the machine,
// the command-line program converting the same file.
//
// Usage: kestrin_window_bench BITMAP KESTRIN_CONVERT [REPETITIONS]
// Prints one line: key=value pairs, times in milliseconds.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "bench_form.h"

namespace {

using kestrin::bench::BenchForm;
using kestrin::bench::Clock;
using kestrin::bench::Milliseconds;
using kestrin::bench::Settle;

}  // namespace

int main(int argc, char* argv[]) {
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s BITMAP KESTRIN_CONVERT [REPETITIONS]\n", argv[0]);
        return 2;
    }
    const std::string bitmap = std::filesystem::absolute(argv[1]).string();
    // Absolute before the window makes the bitmap's folder the current one.
    const QString convert = QString::fromStdString(std::filesystem::absolute(argv[2]).string());
    const int repetitions = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    bool failed = false;
    kestrin::window::WindowEnvironment environment;
    environment.ExecutablePath =
        std::filesystem::path(bitmap).parent_path().string() + "/kestrin-media-converter";
    environment.ShowBox = [&failed](QWidget*, const std::string& text, const std::string&) {
        std::fprintf(stderr, "error box: %s\n", text.c_str());
        failed = true;
    };
    BenchForm form(environment);
    form.Edit1->setText(QString::fromStdString(bitmap));
    form.show();
    Settle(300);

    kestrin::bench::Probe probe;
    auto poster = std::make_unique<kestrin::bench::Poster>(probe);

    std::vector<double> runs;
    std::vector<double> commandLine;
    double longestWait = 0;
    for (int i = 0; i < repetitions && !failed; ++i) {
        QProcess process;
        const auto started = Clock::now();
        process.start(convert, {"-H", "-c", "-q", QString::fromStdString(bitmap)});
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s (exit code %d)\n", argv[2],
                         qPrintable(process.errorString()), process.exitCode());
            failed = true;
            break;
        }
        commandLine.push_back(Milliseconds(Clock::now() - started));

        Settle(50);
        probe.Take();
        const auto clicked = Clock::now();
        form.ConvBtn->click();
        const auto closed = form.FilesClosed;
        QCoreApplication::processEvents();
        runs.push_back(Milliseconds(closed - clicked));
        longestWait =
            std::max(longestWait, kestrin::bench::LongestWait(probe.Take(), clicked, closed));
    }
    poster.reset();
    if (failed || runs.empty()) {
        return 1;
    }

    std::sort(runs.begin(), runs.end());
    std::sort(commandLine.begin(), commandLine.end());
    std::printf(
        "window_median_ms=%.2f window_best_ms=%.2f convert_median_ms=%.2f convert_best_ms=%.2f "
        "longest_wait_ms=%.2f runs=%zu\n",
        runs[runs.size() / 2], runs.front(), commandLine[commandLine.size() / 2],
        commandLine.front(), longestWait, runs.size());
    return 0;
}
