// Events that arrive while a run pumps the window's messages: a second
// Convert, switched options, a new selection, and the end of the program.

#include <QCloseEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWindow>

#include "window_fixture.h"

using namespace kestrin::testing;

namespace {

// The anchor keeps out lines that hold these words further along. The tests count a run's inputs
// by these lines.
QStringList InputLines(const QStringList& lines) {
    return lines.filter(QRegularExpression("^Input file:"));
}

}  // namespace

// Tests of a busy window arm AtNextPump before they click Convert. The armed lambda then acts
// while the run is still inside that click, so once the click returns, the run is over and its
// memo lines and output files can be compared. The two tests that end the program need a real
// event loop and start their clicks from inside it.
class RunEventsTest : public QObject {
    Q_OBJECT

  private slots:
    void secondConvertDuringRun() {
        TempFolder folder;
        const std::string input = folder.Write("pic.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;
        // Marks where the memo stands now, so that MemoLinesFrom leaves out what the window wrote
        // before the run.
        const qsizetype before = MemoLines(form).size();

        bool clickedDuringRun = false;
        AtNextPump([&] {
            // Records that the second click landed inside the run. If the lambda came too late or
            // not at all, the counts below would still be one and prove nothing.
            clickedDuringRun = form.RunActive();
            QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        });
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);

        QVERIFY(clickedDuringRun);
        QVERIFY(form.ConvBtn->isEnabled());
        const QStringList run = MemoLinesFrom(form, before);
        // One input and one closing line: the second click neither started a nested run nor queued
        // another for later.
        QCOMPARE(InputLines(run).size(), 1);
        QCOMPARE(run.filter("Files closed").size(), 1);
        QCOMPARE(run.last(), QString("Files closed"));
        QCOMPARE(ReadFile(folder / "pic.h"), ExpectedSmallHeader(folder / "pic.h", "pic", true));

        // The guard is gone with the run.
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // Still counted from the first mark: one input from the first run and one from this click.
        QCOMPARE(InputLines(MemoLinesFrom(form, before)).size(), 2);
    }

    // Options and the typed path are the run's from its start; what the
    // operator changes meanwhile is for the next run.
    void optionsAndPathChangedDuringRun() {
        TempFolder folder;
        const std::string first = folder.Write("first.bmp", SmallBitmap());
        const std::string other = folder.Write("other.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;

        // Switches to Binary and Mono and types another path, all while the first file is being
        // converted. Without selectAll the keys would be added to the old path instead of
        // replacing it.
        AtNextPump([&] {
            QTest::mouseClick(form.OutputType->Button(0), Qt::LeftButton);
            QTest::mouseClick(form.OutputColorRG->Button(1), Qt::LeftButton);
            form.Edit1->selectAll();
            QTest::keyClicks(form.Edit1, QString::fromStdString(other));
        });
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // Shows that the clicks reached the form during the run, so the header written below is
        // not the result of lost clicks.
        QCOMPARE(form.OutputType->SelectedCaption(), QString("Binary"));
        QCOMPARE(ReadFile(folder / "first.h"),
                 ExpectedSmallHeader(folder / "first.h", "first", true));
        // This name would need both the new path and the new type; the run used neither.
        QVERIFY(!std::filesystem::exists(folder / "other.dat"));

        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // The next run takes all three changes: the other path, Binary and Mono. Mono gives one
        // byte per pixel, four here, where Color gives twelve for the same bitmap.
        QCOMPARE(ReadFile(folder / "other.dat"), Bytes({0x36, 0xB6, 0x12, 0xFF}));
    }

    void selectionChangedDuringRun() {
        TempFolder folder;
        const std::string dir = folder.Path().string();
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
            folder.Write(name, SmallBitmap());
        }
        WindowUnderTest window(dir);
        TForm1& form = *window.Form;
        ClickRow(form.ListBox1, 0);
        ClickRow(form.ListBox1, 1, Qt::ControlModifier);
        const qsizetype before = MemoLines(form).size();

        // The run starts with a and b. The first click adds c and the second takes a away, which
        // leaves b and c. The count is two both before and after, so only the file names tell the
        // two selections apart.
        AtNextPump([&] {
            ClickRow(form.ListBox1, 2, Qt::ControlModifier);
            ClickRow(form.ListBox1, 0, Qt::ControlModifier);
        });
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // The selection took effect at once, the run kept its own inputs.
        QCOMPARE(form.SelectedCount(), 2);
        QCOMPARE(form.StatusText(), QString("Ready. 2 files selected."));
        QCOMPARE(
            InputLines(MemoLinesFrom(form, before)),
            Lines({"Input file:" + dir + kSep + "a.bmp", "Input file:" + dir + kSep + "b.bmp"}));

        // A new mark, so that the second run is compared without the lines of the first.
        const qsizetype next = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(
            InputLines(MemoLinesFrom(form, next)),
            Lines({"Input file:" + dir + kSep + "b.bmp", "Input file:" + dir + kSep + "c.bmp"}));
    }

    // The request to end the program is carried out after the run: the run
    // writes its last lines with the window on screen, then the application
    // leaves its event loop with exit code 0.
    void closeDuringRun_data() {
        QTest::addColumn<bool>("quitButton");
        QTest::newRow("Quit button") << true;
        QTest::newRow("close box") << false;
    }

    void closeDuringRun() {
        QFETCH(bool, quitButton);
        TempFolder folder;
        folder.Write("a.bmp", SmallBitmap());
        folder.Write("b.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;
        form.ListBox1->selectAll();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        bool visibleAtTheEnd = false;
        // Looks at the window at the moment the last line is written. After exec returns it is
        // hidden in either case, so the check cannot wait until then.
        window.Form->OnLog = [&](const std::string& line) {
            if (line == "Files closed") {
                visibleAtTheEnd = form.isVisible();
            }
        };
        // Fires once exec is running. A request to quit made before the loop starts would have no
        // effect, and exec would then wait on.
        QTimer::singleShot(0, [&] {
            AtNextPump([&] {
                if (quitButton) {
                    QTest::mouseClick(form.QuitBtn, Qt::LeftButton);
                } else {
                    // As the window system delivers a click on the close box.
                    QCloseEvent close;
                    // Delivered synchronously, so the window has handled the close before the next
                    // check. The handle exists because the form has been shown.
                    QCoreApplication::sendEvent(form.windowHandle(), &close);
                }
                // The request is only noted at this point; hiding the window now would cut the run
                // off from the operator.
                QVERIFY(form.isVisible());
            });
            QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        });
        // If the request is lost, the loop ends after 30 seconds with code 99 and the comparison
        // with 0 fails, instead of the test hanging.
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        safety.start(30000);

        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(visibleAtTheEnd);
        QVERIFY(!form.isVisible());
        const QStringList lines = MemoLines(form);
        // Both files were converted, although the request came in during the run.
        QCOMPARE(InputLines(lines).size(), 2);
        QCOMPARE(lines.last(), QString("Files closed"));
    }

    // The same way out with no run to wait for: the click on Quit alone must hide the window and
    // end the loop with code 0.
    void quitWhenIdle() {
        TempFolder folder;
        WindowUnderTest window(folder.Path().string());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.Form.get()));
        QTimer::singleShot(0, [&] { QTest::mouseClick(window->QuitBtn, Qt::LeftButton); });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        safety.start(30000);
        QCOMPARE(QApplication::exec(), 0);
        QVERIFY(!window->isVisible());
    }
};

QTEST_MAIN(RunEventsTest)
#include "run_events_test.moc"
