#include <QApplication>
#include <clocale>

#include "KestrinMediaUnit1.h"

int main(int argc, char* argv[]) {
    // The header's date and time follow the user's regional settings.
    std::setlocale(LC_ALL, "");
    QApplication application(argc, argv);
    TForm1 Form1(kestrin::window::WindowEnvironment::ForThisProcess());
    QApplication::setWindowIcon(Form1.windowIcon());
    Form1.show();
    return QApplication::exec();
}
