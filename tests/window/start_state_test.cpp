// The window as it opens: every control where the design puts it, with its
// text and settings, the focus and tab order, and what follows a resize.

#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>

#include "window_fixture.h"

using namespace kestrin::testing;

namespace {

// The first cast that fits decides. A null pointer or a control of another kind gives an empty
// string, which is what the table expects for the list, the progress bar and the status bar.
QString TextOf(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* group = qobject_cast<const QGroupBox*>(control)) {
        return group->title();
    }
    return QString();
}

}  // namespace

// Every test, and every row of a data table, gets a new window on a folder that holds one bitmap.
// No test therefore sees a resize, focus or status text left by another. Most tests read the
// window as it opened; those on focus, resizing and painting show it first and wait for the window
// system.
class StartStateTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { opened_.emplace({"only.bmp"}); }
    void cleanup() { opened_.reset(); }

    void windowSettings() {
        TForm1& form = *opened_->window.Form;
        QCOMPARE(form.windowTitle(), QString("Kestrin Media Converter V3.2"));
        QCOMPARE(form.size(), QSize(658, 539));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowSystemMenuHint);
        // The icon must offer this exact size, not merely one that could be scaled to it.
        QVERIFY(form.windowIcon().availableSizes().contains(QSize(24, 24)));
        QCOMPARE(form.palette().color(QPalette::Window), form.palette().color(QPalette::Button));
        QCOMPARE(form.font().pointSize(), 8);
        // Where Tahoma is not installed, the window is expected to use the system's general font
        // instead.
        const QString family = QFontDatabase::families().contains("Tahoma")
                                   ? QString("Tahoma")
                                   : QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        QCOMPARE(form.font().family(), family);
        // Opening the window on a folder with a bitmap must not bring up a message.
        QVERIFY(opened_->window.Boxes.empty());
    }

    // This runs before init, while opened_ is still empty, so the rows cannot name the folder and
    // carry placeholders instead.
    void controls_data() {
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        // %DIR% stands for the program's folder, made afresh for each row.
        // Labels size themselves to their text; their size is checked apart.
        QTest::newRow("Label1") << QRect(24, 32, 0, 0) << "Input File:";
        QTest::newRow("Label2") << QRect(24, 234, 0, 0) << "Output File:";
        QTest::newRow("Label3")
            << QRect(24, 51, 0, 0)
            << "found files in directory :      (select one or multiple files for convertion)";
        QTest::newRow("Label4")
            << QRect(24, 5, 0, 0)
            << "Kestrin Converter - Converts 24bit/px bitmaps in header or binary format";
        QTest::newRow("QuitBtn") << QRect(552, 245, 89, 33) << "Quit";
        QTest::newRow("Memo1") << QRect(24, 284, 617, 205) << QString();
        // The only bitmap in the folder is already filled in as the input.
        QTest::newRow("Edit1") << QRect(96, 24, 415, 21) << "%DIR%%SEP%only.bmp";
        QTest::newRow("ListBox1") << QRect(24, 70, 487, 147) << QString();
        // The bar ends at the lower edge of the window: 520 + 19 = 539.
        QTest::newRow("StatusBar1") << QRect(0, 520, 658, 19) << QString();
        QTest::newRow("Edit2") << QRect(96, 231, 415, 21) << "%DIR%%SEP%Media.pic";
        QTest::newRow("ConvBtn") << QRect(552, 196, 89, 43) << "Convert";
        QTest::newRow("ProgressBar1") << QRect(24, 495, 617, 17) << QString();
        QTest::newRow("OutputColorRG") << QRect(537, 105, 104, 75) << "Output Color";
        QTest::newRow("OutputType") << QRect(537, 24, 106, 75) << "Output Type";
    }

    void controls() {
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        // The row's tag is also the control's object name, so a new row needs the exact name.
        const QString name = QTest::currentDataTag();
        auto* control = opened_->window.Form->findChild<QWidget*>(name);
        QVERIFY(control != nullptr);
        // findChild also searches deeper levels; this makes sure that the control lies directly on
        // the form, which its coordinates refer to.
        QCOMPARE(control->parentWidget(), opened_->window.Form.get());
        if (name.startsWith("Label")) {
            QCOMPARE(control->pos(), geometry.topLeft());
            QCOMPARE(control->size(), control->sizeHint());
        } else {
            QCOMPARE(control->geometry(), geometry);
        }
        // The memo's text is not compared here, so the empty text in its row has no effect;
        // controlSettings looks at its first line.
        if (name != "Memo1") {
            text.replace("%DIR%", QString::fromStdString(opened_->folder.Path().string()));
            text.replace("%SEP%", QString::fromStdString(kSep));
            QCOMPARE(TextOf(control), text);
        }
        // The status bar has the application's font for status bars, which controlSettings checks.
        if (name != "StatusBar1") {
            QCOMPARE(control->font(), opened_->window.Form->font());
        }
    }

    // Qt keeps children in the order they were made and draws later ones above earlier ones. The
    // order thus also decides what covers what: the status bar lies over Label2, and Edit2 over
    // the status bar.
    void creationOrder() {
        QStringList created;
        for (QObject* child : opened_->window.Form->children()) {
            if (child->isWidgetType()) {
                created << child->objectName();
            }
        }
        QCOMPARE(created, QStringList({"Label1", "Label2", "Label3", "Label4", "QuitBtn", "Memo1",
                                       "Edit1", "ListBox1", "StatusBar1", "Edit2", "ConvBtn",
                                       "ProgressBar1", "OutputColorRG", "OutputType"}));
    }

    void controlSettings() {
        TForm1& form = *opened_->window.Form;
        QVERIFY(MemoLines(form).first().isEmpty());
        QCOMPARE(form.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(form.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(form.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QVERIFY(!form.Memo1->isReadOnly());
        QVERIFY(!form.Edit1->isReadOnly());

        QCOMPARE(form.ListBox1->selectionMode(), QAbstractItemView::ExtendedSelection);
        // Item 0 exists because init put one bitmap in the folder.
        QCOMPARE(form.ListBox1->visualItemRect(form.ListBox1->item(0)).height(), 13);

        QVERIFY(form.StatusBar1->isSizeGripEnabled());
        QCOMPARE(form.StatusBar1->font(), QApplication::font("QStatusBar"));
        QCOMPARE(form.ProgressBar1->minimum(), 0);
        QCOMPARE(form.ProgressBar1->maximum(), 100);
        QCOMPARE(form.ProgressBar1->value(), 0);

        QCOMPARE(form.OutputColorRG->Items(), QStringList({"Color", "Mono"}));
        QCOMPARE(form.OutputColorRG->ItemIndex(), 0);
        QCOMPARE(form.OutputType->Items(), QStringList({"Binary", "Header"}));
        // Header is chosen at the start, so a test that wants binary output has to switch first.
        QCOMPARE(form.OutputType->ItemIndex(), 1);
        QCOMPARE(form.OutputType->SelectedCaption(), QString("Header"));
    }

    void noDefaultButtonNoAccelerator() {
        // The search goes through all levels, so the radio buttons inside the two groups are
        // checked too.
        for (QAbstractButton* button : opened_->window.Form->findChildren<QAbstractButton*>()) {
            // A single & would turn the next letter into an Alt shortcut, while && only shows the
            // character.
            QVERIFY2(!button->text().contains('&') || button->text().contains("&&"),
                     qPrintable(button->text()));
            QVERIFY(button->shortcut().isEmpty());
            if (auto* push = qobject_cast<QPushButton*>(button)) {
                QVERIFY(!push->isDefault());
                // In a dialog, an auto-default button that has the focus is pressed by Enter.
                QVERIFY(!push->autoDefault());
            }
        }
    }

    void focusAndTabOrder() {
        TForm1& form = *opened_->window.Form;
        form.show();
        // Waiting for exposure would not be enough: until the window is active, the application
        // has no focus widget.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QCOMPARE(QApplication::focusWidget(), form.QuitBtn);

        QStringList visited;
        // Seven presses reach the other controls and the eighth comes back to Quit, which shows
        // that the order is a closed ring.
        for (int i = 0; i < 8; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // In a group the focus sits on a radio button, so the walk goes up to the control that
            // lies directly on the form. It relies on the focus being somewhere below the form.
            while (focus->parentWidget() != &form) {
                focus = focus->parentWidget();
            }
            // The progress bar, the labels and the status bar never turn up here, as Tab passes
            // them by.
            visited << focus->objectName();
        }
        QCOMPARE(visited, QStringList({"Memo1", "Edit1", "ListBox1", "Edit2", "ConvBtn",
                                       "OutputColorRG", "OutputType", "QuitBtn"}));
    }

    void onlyStatusBarFollowsResize() {
        TForm1& form = *opened_->window.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QMap<QString, QRect> before;
        // Only direct children have geometry relative to the form; parts inside a control may move
        // with it and are left out.
        for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            before[control->objectName()] = control->geometry();
        }
        form.resize(900, 700);
        // The bar may follow a little after resize returns, so the comparison is retried. Its
        // height stays 19, which puts its top at 700 - 19 = 681.
        QTRY_COMPARE(form.StatusBar1->geometry(), QRect(0, 681, 900, 19));
        for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (control != form.StatusBar1) {
                QCOMPARE(control->geometry(), before[control->objectName()]);
            }
        }
    }

    // Shrunk over Label2, the status bar hides the label: it paints its own
    // background rather than letting the controls beneath show through.
    void statusBarIsOpaque() {
        TForm1& form = *opened_->window.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Without text in the bar, none of its own letters can fall on the pixels compared below.
        form.SetStatus("");
        form.resize(658, 250);
        // 250 - 19 = 231. Label2 starts at 234 and so lies at least partly under the bar.
        QTRY_COMPARE(form.StatusBar1->geometry().top(), 231);
        const QImage shot = form.grab().toImage();
        const QRect label = form.Label2->geometry().intersected(form.StatusBar1->geometry());
        // With an empty overlap the loops would compare nothing and the test would pass.
        QVERIFY(!label.isEmpty());
#ifdef _WIN32
        const QImage own = form.StatusBar1->grab().toImage();
#else
        const QRgb background = form.StatusBar1->palette().color(QPalette::Window).rgb();
#endif
        // The bottom and right of a QRect are its last pixels, not one past them, hence the
        // inclusive loops.
        for (int y = label.top(); y <= label.bottom(); ++y) {
            for (int x = label.left(); x <= label.right(); ++x) {
#ifdef _WIN32
                // There the style frames the panel, as a Windows status bar does:
                // the status bar's pixels, drawn alone, and not the label's.
                // Edit2, made after the status bar, lies above it, and its
                // Windows frame reaches over the label's corner.
                if (form.Edit2->geometry().contains(x, y)) {
                    continue;
                }
                // The picture of the bar alone starts at its own top, so row 234 of the window is
                // row 3 there. The columns agree because the bar starts at the left edge.
                QCOMPARE(shot.pixel(x, y), own.pixel(x, y - form.StatusBar1->y()));
#else
                QCOMPARE(shot.pixel(x, y), background);
#endif
            }
        }
    }

    // The system's error box is wide enough for its caption, which the title
    // bar would otherwise cut.
    void errorBoxShowsItsCaptionWhole() {
        const std::string caption = "kestrin-media-converter";
        // Stays 0 until a box has been measured, and 0 would fail the comparison below.
        int width = 0;
        QTimer watch;
        watch.setInterval(10);
        // The call that shows the box returns only when it is closed, so the timer works from
        // within the box's own event loop. It looks every 10 ms, since there is no modal widget
        // until the box is up.
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                // Stopped first, so that no later tick handles the same box again. The width is
                // read before the click that closes it.
                watch.stop();
                width = box->width();
                box->button(QMessageBox::Ok)->click();
            }
        });
        watch.start();
        kestrin::window::ShowCriticalBox(opened_->window.Form.get(), "x.", caption);
        QVERIFY(width >= kestrin::window::BoxWidthForCaption(caption));
        // The width must exceed that of the bare caption text, as the title bar needs room for
        // more than its letters.
        QVERIFY(kestrin::window::BoxWidthForCaption(caption) >
                QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont))
                    .horizontalAdvance(QString::fromStdString(caption)));
    }

    void editsFollowTheLocaleDirection_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<Qt::LayoutDirection>("direction");
        QTest::newRow("English") << QLocale(QLocale::English) << Qt::LeftToRight;
        QTest::newRow("Arabic") << QLocale(QLocale::Arabic) << Qt::RightToLeft;
        QTest::newRow("Hebrew") << QLocale(QLocale::Hebrew) << Qt::RightToLeft;
    }

    void editsFollowTheLocaleDirection() {
        QFETCH(QLocale, locale);
        QFETCH(Qt::LayoutDirection, direction);
        // A default-constructed QLocale is a copy of the current default, so it has to be taken
        // before the default is changed.
        const QLocale previous;
        QLocale::setDefault(locale);
        // A second window is needed, because the one from init was built under the earlier locale.
        WindowUnderTest window(opened_->folder.Path().string());
        // Put back before the comparisons: a failing QCOMPARE leaves the function at once, and the
        // changed locale would carry over to later tests.
        QLocale::setDefault(previous);
        QCOMPARE(window->Edit1->layoutDirection(), direction);
        QCOMPARE(window->Edit2->layoutDirection(), direction);
        // The list keeps its direction under Arabic and Hebrew too; only the two path fields turn.
        QCOMPARE(window->ListBox1->layoutDirection(), Qt::LeftToRight);
    }

  private:
    // Empty between tests; init fills it and cleanup destroys the window and its folder.
    std::optional<WindowInFolder> opened_;
};

QTEST_MAIN(StartStateTest)
#include "start_state_test.moc"
