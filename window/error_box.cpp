#include "error_box.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>
#include <QString>

namespace kestrin::window {

namespace {

// The window manager draws the title bar, so its icon and buttons can only be
// allowed for generously.
constexpr int kTitleBarControlsWidth = 160;

}  // namespace

int BoxWidthForCaption(const std::string& caption) {
    QFont title = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    title.setBold(true);
    return QFontMetrics(title).horizontalAdvance(QString::fromStdString(caption)) +
           kTitleBarControlsWidth;
}

void ShowCriticalBox(QWidget* owner, const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(caption),
                    QString::fromStdString(text), QMessageBox::Ok, owner);
    // Messages are file names and error texts, never markup.
    box.setTextFormat(Qt::PlainText);
    // A message box sizes itself to its text and ignores a minimum width; a
    // spacer across its grid is what it honours.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()); grid != nullptr) {
        grid->addItem(new QSpacerItem(BoxWidthForCaption(caption), 0, QSizePolicy::Minimum,
                                      QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    box.exec();
}

}  // namespace kestrin::window
