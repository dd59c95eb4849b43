// The window over a long list: COUNT small bitmaps in the program's folder,
// the window started on them, every entry selected with Ctrl+A and one
// Convert over all of them into one header file. Times the start-up (the
// window's construction, FormCreate included), its first paint, the run from
// the click until the handler returns with every line in Memo1, and the waits
// of events posted during the run; notes the process's memory at each step.
// Given kestrin-convert, also times that program over the same files.
//
// Usage: kestrin_long_list_bench COUNT [SIDE [KESTRIN_CONVERT]]
// Prints one line of key=value pairs: times in milliseconds, memory in kB.

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>
#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_form.h"

namespace {

using kestrin::bench::BenchForm;
using kestrin::bench::Clock;
using kestrin::bench::Milliseconds;
using kestrin::bench::Settle;

void PutLittleEndian(std::vector<char>& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// An uncompressed 24-bit bitmap of side x side pixels, each file its own
// colours so that no two outputs are alike.
std::vector<char> Bitmap(int side, int seed) {
    const std::uint32_t rowBytes = (static_cast<std::uint32_t>(side) * 3 + 3) & ~3u;
    const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(side);
    std::vector<char> bytes(54 + pixelBytes, 0);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 2, 54 + pixelBytes, 4);
    PutLittleEndian(bytes, 10, 54, 4);
    PutLittleEndian(bytes, 14, 40, 4);
    PutLittleEndian(bytes, 18, static_cast<std::uint32_t>(side), 4);
    PutLittleEndian(bytes, 22, static_cast<std::uint32_t>(side), 4);
    PutLittleEndian(bytes, 26, 1, 2);
    PutLittleEndian(bytes, 28, 24, 2);
    PutLittleEndian(bytes, 34, pixelBytes, 4);
    for (std::uint32_t i = 0; i < pixelBytes; ++i) {
        bytes[54 + i] = static_cast<char>((seed * 7 + static_cast<int>(i)) & 0xFF);
    }
    return bytes;
}

// A field of /proc/self/status, in kB; 0 where there is none.
long StatusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return std::atol(line.c_str() + prefix.size());
        }
    }
    return 0;
}

// Notes whether a widget has been painted.
class PaintWatch : public QObject {
  public:
    bool Painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            Painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Runs a program to its end with its output discarded; the time it took in
// milliseconds, or -1 when it could not be run.
double TimeProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    const auto started = Clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (failed != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return Milliseconds(Clock::now() - started);
}

// The lines in Memo1, which keeps several to a paragraph.
int LogLines(const BenchForm& form) {
    return static_cast<int>(form.Memo1->toPlainText().count(QLatin1Char('\n'))) + 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s COUNT [SIDE]\n", argv[0]);
        return 2;
    }
    const int count = std::max(1, std::atoi(argv[1]));
    const int side = argc > 2 ? std::max(1, std::atoi(argv[2])) : 8;
    const std::string convert = argc > 3 ? argv[3] : "";

    std::string pattern = (std::filesystem::temp_directory_path() / "kestrin-long-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::filesystem::path folder = pattern;
    struct Cleanup {
        std::filesystem::path folder;
        ~Cleanup() {
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
        }
    } cleanup{folder};
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "b%05d.bmp", i);
        const std::vector<char> bytes = Bitmap(side, i);
        paths.push_back((folder / name).string());
        std::ofstream(paths.back(), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    bool failed = false;
    kestrin::window::WindowEnvironment environment;
    environment.ExecutablePath = (folder / "kestrin-media-converter").string();
    environment.ShowBox = [&failed](QWidget*, const std::string& text, const std::string&) {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        failed = true;
    };

    const long rssBefore = StatusKilobytes("VmRSS");
    const auto creating = Clock::now();
    BenchForm form(environment);
    const double startupMs = Milliseconds(Clock::now() - creating);
    // The first paint: from the start of the construction until the event
    // processing that painted Memo1, the slowest control, has returned.
    PaintWatch watch;
    form.Memo1->viewport()->installEventFilter(&watch);
    form.show();
    while (!watch.Painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double firstPaintMs = Milliseconds(Clock::now() - creating);
    form.Memo1->viewport()->removeEventFilter(&watch);
    Settle(200);
    const long rssStarted = StatusKilobytes("VmRSS");

    form.ListBox1->setFocus();
    QTest::keyClick(form.ListBox1, Qt::Key_A, Qt::ControlModifier);
    Settle(50);
    if (form.SelectedCount() != count) {
        std::fprintf(stderr, "selected %d of %d entries\n", form.SelectedCount(), count);
        return 1;
    }
    const long rssSelected = StatusKilobytes("VmRSS");
    const int linesBefore = LogLines(form);

    kestrin::bench::Probe probe;
    double runMs = 0;
    double longestWait = 0;
    double p99Wait = 0;
    std::size_t probed = 0;
    std::size_t over16 = 0;
    {
        kestrin::bench::Poster poster(probe);
        Settle(50);
        probe.Take();
        const auto clicked = Clock::now();
        form.ConvBtn->click();
        // The run is over when the handler returns: its last lines go into
        // Memo1 only then.
        const auto closed = Clock::now();
        QCoreApplication::processEvents();
        if (form.FilesClosed < clicked) {
            std::fprintf(stderr, "the run did not close its files\n");
            return 1;
        }
        runMs = Milliseconds(closed - clicked);
        std::vector<double> waits;
        for (const kestrin::bench::Probe::Delivery& delivery : probe.Take()) {
            if (delivery.Posted >= clicked && delivery.Posted <= closed) {
                waits.push_back(Milliseconds(delivery.Handled - delivery.Posted));
            }
        }
        std::sort(waits.begin(), waits.end());
        probed = waits.size();
        if (!waits.empty()) {
            longestWait = waits.back();
            p99Wait = waits[waits.size() * 99 / 100];
            over16 = static_cast<std::size_t>(waits.end() -
                                              std::upper_bound(waits.begin(), waits.end(), 16.0));
        }
    }
    Settle(200);
    if (failed) {
        return 1;
    }

    const QTextDocument* log = form.Memo1->document();
    const int logLines = LogLines(form);
    const int logChars = log->characterCount();
    const long rssAfter = StatusKilobytes("VmRSS");
    const long peak = StatusKilobytes("VmHWM");
    // What stays once the log is gone: the list, the selection and the run's
    // own state, which must not have grown with the number of files.
    form.Memo1->clear();
    ::malloc_trim(0);
    const long rssWithoutLog = StatusKilobytes("VmRSS");

    // kestrin-convert over the same files, in the same mode, without its log.
    double convertMs = -1;
    if (!convert.empty()) {
        std::vector<std::string> arguments = {convert, "-q", "-H", "-c"};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        convertMs = TimeProgram(arguments);
        for (int again = 0; again < 2 && convertMs >= 0; ++again) {
            convertMs = std::min(convertMs, TimeProgram(arguments));
        }
    }
    std::printf(
        "count=%d side=%d startup_ms=%.2f run_ms=%.2f longest_wait_ms=%.2f p99_wait_ms=%.2f "
        "waits=%zu waits_over_16ms=%zu "
        "rss_before_kb=%ld rss_started_kb=%ld rss_selected_kb=%ld rss_after_kb=%ld "
        "rss_without_log_kb=%ld peak_kb=%ld log_lines=%d run_lines=%d log_chars=%d "
        "first_paint_ms=%.2f convert_ms=%.2f\n",
        count, side, startupMs, runMs, longestWait, p99Wait, probed, over16, rssBefore, rssStarted,
        rssSelected, rssAfter, rssWithoutLog, peak, logLines, logLines - linesBefore, logChars,
        firstPaintMs, convertMs);
    return 0;
}
