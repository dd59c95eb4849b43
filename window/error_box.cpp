#include "error_box.h"

#include <QMessageBox>
#include <QString>

namespace kestrin::window {

void ShowCriticalBox(QWidget* owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, owner);
    // Messages are file names and error texts, never markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace kestrin::window
