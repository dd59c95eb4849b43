#include <QApplication>
#include <QStringList>
#include <clocale>
#include <cstdio>
#include <cstring>

#include "KestrinMediaUnit1.h"

namespace {

constexpr const char* kUsage = "Usage: kestrin-media-converter [FOLDER | FILE]\n";
constexpr int kUsageError = 64;

// Help and version are answered before the window system is asked for a
// display, so that they work without one.
bool AnswersAtOnce(int argc, char* argv[], int& exitCode) {
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s", kUsage);
            std::printf(
                "Lists the bitmaps of FOLDER, or of FILE's folder with FILE selected, and\n"
                "converts the selected ones into a C header or a binary data file.\n"
                "Without an argument it lists its own folder, or the pictures folder when\n"
                "installed.\n");
            exitCode = 0;
            return true;
        }
        if (std::strcmp(argv[i], "-V") == 0 || std::strcmp(argv[i], "--version") == 0) {
            std::printf("kestrin-media-converter 3.2\n");
            exitCode = 0;
            return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[]) {
    int exitCode = 0;
    if (AnswersAtOnce(argc, argv, exitCode)) {
        return exitCode;
    }
    // The header's date and time follow the user's regional settings.
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);

    // Qt has taken its own options out of the arguments by now.
    const QStringList arguments = QApplication::arguments().mid(1);
    const bool endOfOptions = !arguments.isEmpty() && arguments.front() == QStringLiteral("--");
    const QStringList paths = endOfOptions ? arguments.mid(1) : arguments;
    if (paths.size() > 1 || (!endOfOptions && !paths.isEmpty() && paths.front().startsWith('-') &&
                             paths.front() != QStringLiteral("-"))) {
        std::fprintf(stderr, "%s", kUsage);
        return kUsageError;
    }

    kestrin::window::WindowEnvironment environment =
        kestrin::window::WindowEnvironment::ForThisProcess();
    if (!paths.isEmpty()) {
        environment.OpenPath = paths.front().toStdString();
    }
    TForm1 Form1(std::move(environment));
    QApplication::setWindowIcon(Form1.windowIcon());
    Form1.show();
    // A window manager activates a new window itself; without one (a bare X
    // server, say) the window would open without the keyboard focus.
    Form1.activateWindow();
    return QApplication::exec();
}
