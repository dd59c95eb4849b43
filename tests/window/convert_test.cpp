// ConvBtnClick and the window's feedback: what a Convert writes to the log,
// the output file, the progress and status, and the error boxes.

#include <thread>

#include <QAbstractButton>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include "window_fixture.h"

using namespace kestrin::testing;

namespace {

std::vector<std::string> OneInputLog(const std::string& input, const std::string& output) {
    return {Separator(),
            "Input file:" + input,
            "Output file:" + output,
            "resolution x=2",
            "resolution y=2",
            "total pixel size=4",
            "number of colors =24",
            "reading BMP file...",
            "writing output file...",
            "OK - Conversion finished",
            "Files closed"};
}

// A shown window in `folder` that raises the system's own error boxes.
// ClickConvert closes the box the run opens and notes in `seen` what it showed.
struct WindowWithErrorBoxes {
    explicit WindowWithErrorBoxes(const TempFolder& folder)
        : window({folder / kProgramName, kestrin::window::ShowCriticalBox,
                  kestrin::window::PumpTiming::EveryCall()}) {
        form.show();
    }

    void ClickConvert() {
        CloseNextBox(seen);
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
    }

    WindowUnderTest window;
    TForm1& form = *window.Form;
    SeenBox seen;
};

QStringList ToLines(const std::vector<std::string>& lines) {
    QStringList result;
    for (const std::string& line : lines) {
        result << QString::fromStdString(line);
    }
    return result;
}

}  // namespace

class ConvertTest : public QObject {
    Q_OBJECT

  private slots:
    void typedPathIsConverted() {
        TempFolder folder;
        folder.Write("listed.bmp", SmallBitmap());
        std::filesystem::create_directory(folder.Path() / "typed");
        const std::string input = folder.Write("typed/arrow.bmp", SmallBitmap());
        const std::string output = folder / "typed/arrow.h";
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;

        form.Edit1->selectAll();
        QTest::keyClicks(form.Edit1, QString::fromStdString(input));
        const qsizetype before = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);

        QCOMPARE(MemoLinesFrom(form, before), ToLines(OneInputLog(input, output)));
        QVERIFY(QRegularExpression("^/\\* CREATED :  \\S.* \\*/$")
                    .match(QString::fromStdString(CreatedLineOf(output)))
                    .hasMatch());
        QCOMPARE(ReadFile(output), ExpectedSmallHeader(output, "arrow", true));
        QCOMPARE(form.Edit2->text().toStdString(), output);
        QCOMPARE(form.StatusText().toStdString(), "Output File : " + output);
        QCOMPARE(form.ProgressBar1->value(), 100);
        QCOMPARE(form.OutputPath(), output);
        QVERIFY(!std::filesystem::exists(folder / "listed.h"));
        QVERIFY(window.Boxes.empty());
        QVERIFY(!form.RunActive());
    }

    // Straight after start-up the run takes the path of the preselected entry
    // from Edit1, not from the (still empty) selection.
    void convertRightAfterStartUp() {
        TempFolder folder;
        const std::string first = folder.Write("first.bmp", SmallBitmap());
        folder.Write("second.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        const qsizetype before = MemoLines(*window.Form).size();
        QTest::mouseClick(window->ConvBtn, Qt::LeftButton);
        QCOMPARE(MemoLinesFrom(*window.Form, before),
                 ToLines(OneInputLog(first, folder / "first.h")));
        QVERIFY(!std::filesystem::exists(folder / "second.h"));
    }

    // With the list's selection emptied, by a click into empty list space or
    // by Ctrl-clicking the only selected entry, Edit1 still shows a path, and
    // Convert converts it; with Edit1 emptied too, Convert does nothing.
    void nothingSelectedConvertsEdit1_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("emptySpace");
        QTest::newRow("click into empty space, path shown") << false << true;
        QTest::newRow("Ctrl-click, path typed") << true << false;
    }

    void nothingSelectedConvertsEdit1() {
        QFETCH(bool, typed);
        QFETCH(bool, emptySpace);
        TempFolder folder;
        const std::string listed = folder.Write("listed.bmp", SmallBitmap());
        const std::string other = folder.Write("other.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        if (emptySpace) {
            QTest::mouseClick(form.ListBox1->viewport(), Qt::LeftButton, {},
                              form.ListBox1->viewport()->rect().bottomRight() - QPoint(5, 5));
        } else {
            ClickRow(form.ListBox1, 0, Qt::ControlModifier);
        }
        QCOMPARE(form.SelectedCount(), 0);
        QCOMPARE(form.ListBox1->selectedItems().size(), 0);
        const std::string input = typed ? other : listed;
        if (typed) {
            form.Edit1->setText(QString::fromStdString(other));
        }
        const qsizetype before = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        const std::string output = input.substr(0, input.size() - 4) + ".h";
        QCOMPARE(MemoLinesFrom(form, before), ToLines(OneInputLog(input, output)));
        QCOMPARE(ReadFile(output), ExpectedSmallHeader(output, typed ? "other" : "listed", true));

        form.Edit1->clear();
        const qsizetype afterRun = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(MemoLines(form).size(), afterRun);
        QVERIFY(window.Boxes.empty());
    }

    void outputOptionsFromTheRadioGroups_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("color");
        QTest::addColumn<QString>("extension");
        QTest::newRow("Header, Color") << 1 << 0 << ".h";
        QTest::newRow("Header, Mono") << 1 << 1 << ".h";
        QTest::newRow("Binary, Color") << 0 << 0 << ".dat";
        QTest::newRow("Binary, Mono") << 0 << 1 << ".dat";
    }

    void outputOptionsFromTheRadioGroups() {
        QFETCH(int, type);
        QFETCH(int, color);
        QFETCH(QString, extension);
        TempFolder folder;
        const std::string input = folder.Write("pic.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        TForm1& form = *window.Form;

        // The other item first, so that each click is a real switch.
        QTest::mouseClick(form.OutputType->Button(1 - type), Qt::LeftButton);
        QTest::mouseClick(form.OutputType->Button(type), Qt::LeftButton);
        QTest::mouseClick(form.OutputColorRG->Button(1 - color), Qt::LeftButton);
        QTest::mouseClick(form.OutputColorRG->Button(color), Qt::LeftButton);
        QCOMPARE(form.OutputType->ItemIndex(), type);
        QCOMPARE(form.OutputColorRG->ItemIndex(), color);
        const qsizetype before = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);

        const std::string output = folder / ("pic" + extension.toStdString());
        QCOMPARE(MemoLinesFrom(form, before), ToLines(OneInputLog(input, output)));
        const bool header = type == 1;
        const bool colored = color == 0;
        std::string expected;
        if (header) {
            expected = ExpectedSmallHeader(output, "pic", colored);
        } else if (colored) {
            expected = Bytes({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF});
        } else {
            expected = Bytes({0x36, 0xB6, 0x12, 0xFF});
        }
        QCOMPARE(ReadFile(output), expected);
        // The options are logged at start-up only.
        QCOMPARE(MemoLines(form).filter("selected.").size(), 2);
    }

    // The box of a rejected input is the system's error box, modal and owned
    // by the window; the input's log line follows only once it is closed.
    void inputErrorBox() {
        TempFolder folder;
        folder.Write("noise.bmp", {'X', 'Y', 1, 2, 3, 4});
        WindowWithErrorBoxes shown(folder);
        TForm1& form = shown.form;
        const qsizetype before = MemoLines(form).size();

        shown.ClickConvert();
        const SeenBox& seen = shown.seen;

        QCOMPARE(seen.Title, QString("Input File Error"));
        QCOMPARE(seen.Text, QString("Error - File is no bitmap !"));
        CheckErrorBoxOf(seen, &form);
        QCOMPARE(seen.Modality, Qt::ApplicationModal);
        QCOMPARE(seen.LastLogLine.toStdString(), "Output file:" + folder / "noise.h");
        QVERIFY(seen.RunActive);
        QCOMPARE(MemoLinesFrom(form, before),
                 Lines({Separator(), "Input file:" + folder / "noise.bmp",
                        "Output file:" + folder / "noise.h", "Error - Not a bitmap file !",
                        "Files closed"}));
    }

    // A failing file operation ends the run in the application's error box;
    // the window goes on, and the next run starts afresh.
    void ioErrorBox() {
        TempFolder folder;
        const std::string input = folder.Write("pic.bmp", SmallBitmap());
        const std::string output = folder / "pic.h";
        std::filesystem::create_directory(output);
        WindowWithErrorBoxes shown(folder);
        TForm1& form = shown.form;
        const qsizetype before = MemoLines(form).size();

        shown.ClickConvert();
        const SeenBox& seen = shown.seen;

        QCOMPARE(seen.Text, QString("E/A-Fehler 103."));
        QCOMPARE(seen.Title, QString(kApplicationTitle));
        CheckErrorBoxOf(seen, &form);
        QVERIFY(!seen.RunActive);
        QCOMPARE(MemoLinesFrom(form, before),
                 Lines({Separator(), "Input file:" + input, "Output file:" + output}));
        QCOMPARE(form.Edit2->text().toStdString(), output);
        QVERIFY(form.isVisible());

        std::filesystem::remove(output);
        const qsizetype again = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(MemoLinesFrom(form, again), ToLines(OneInputLog(input, output)));
    }

    // A write that fails in the middle of the output: its code reaches the box.
    void failingWriteEndsInTheErrorBox() {
        TempFolder folder;
#ifdef _WIN32
        QSKIP("Windows has no device that is always full; the Linux run checks a write that fails");
#endif
        const std::string input = folder.Write("pic.bmp", SmallBitmap());
        std::filesystem::create_symlink("/dev/full", folder.Path() / "pic.h");
        WindowUnderTest window(folder.Path().string());
        QTest::mouseClick(window->ConvBtn, Qt::LeftButton);
        QCOMPARE(window.Boxes.size(), std::size_t(1));
        QVERIFY(QRegularExpression("^E/A-Fehler \\d+\\.$")
                    .match(QString::fromStdString(window.Boxes[0].Text))
                    .hasMatch());
        QCOMPARE(window.Boxes[0].Caption, std::string(kApplicationTitle));
        QVERIFY(!MemoLines(*window.Form).contains("Files closed"));
        QVERIFY(!window->RunActive());
    }

    // With the program's own pump timing the log reaches Memo1 in batches.
    // Whenever the operator can look (an event handled during the run, a box,
    // the end of a run) Memo1 holds every line logged so far, in order, and
    // nothing else. The looks come at every pump that handles events; the
    // run starts a whole interval after the last pump, so that its first pump
    // handles them and there are looks however fast the run.
    void logInBatchesIsCompleteAtEveryLook() {
        TempFolder folder;
        // The largest bitmap comes first: none may be larger than the first.
        // Three of them, so that the run lasts several of the pump's intervals
        // on a fast machine too.
        const std::string a = folder.Write("a.bmp", BuildBitmap(PatternBitmap(640, 480)));
        const std::string b = folder.Write("b.bmp", {'X', 'Y', 1, 2, 3, 4});
        const std::string c = folder.Write("c.bmp", BuildBitmap(PatternBitmap(640, 480)));
        const std::string d = folder.Write("d.bmp", BuildBitmap(PatternBitmap(640, 480)));
        const std::string output = folder / "a.h";
        std::vector<QStringList> atBoxes;
        WindowUnderTest window(kestrin::window::WindowEnvironment{
            folder / kProgramName,
            [&atBoxes](QWidget* owner, const std::string&, const std::string&) {
                atBoxes.push_back(MemoLines(*static_cast<TForm1*>(owner)));
            },
            kestrin::window::PumpTiming{}});
        ObservedForm& form = *window.Form;
        const QStringList startUp = MemoLines(form);
        QCOMPARE(startUp.last(), QString(111, '-'));
        form.ListBox1->selectAll();
        QCOMPARE(form.SelectedCount(), 4);

        QStringList logged = startUp;
        form.OnLog = [&logged](const std::string& line) { logged << QString::fromStdString(line); };
        int looks = 0;
        int wrongLooks = 0;
        QTimer look;
        look.setInterval(0);
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (form.RunActive()) {
                ++looks;
                wrongLooks += MemoLines(form) != logged ? 1 : 0;
            }
        });
        look.start();

        auto frame = [&](const std::string& input, bool first) {
            return std::vector<std::string>{
                Separator(), "Input file:" + input,
                first ? "Output file:" + output : "(previous Output file will be appended)"};
        };
        auto converted = [](int width, int height) {
            return std::vector<std::string>{"resolution x=" + std::to_string(width),
                                            "resolution y=" + std::to_string(height),
                                            "total pixel size=" + std::to_string(width * height),
                                            "number of colors =24",
                                            "reading BMP file...",
                                            "writing output file...",
                                            "OK - Conversion finished"};
        };
        QStringList untilBox = startUp;
        for (const auto& part : {frame(a, true), converted(640, 480), frame(b, false)}) {
            untilBox << ToLines(part);
        }
        QStringList afterRun = untilBox;
        for (const auto& part : {std::vector<std::string>{"Error - Not a bitmap file !"},
                                 frame(c, false),
                                 converted(640, 480),
                                 frame(d, false),
                                 converted(640, 480),
                                 {"Files closed"}}) {
            afterRun << ToLines(part);
        }

        std::this_thread::sleep_for(kestrin::window::PumpTiming{}.MinInterval);
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(atBoxes.size(), std::size_t(1));
        QCOMPARE(atBoxes[0], untilBox);
        QCOMPARE(MemoLines(form), afterRun);
        QVERIFY(looks > 0);
        QCOMPARE(wrongLooks, 0);

        // A disk that is full: the application's box comes where the first
        // block of the output could not be written.
#ifdef _WIN32
        QSKIP("Windows has no device that is always full; the Linux run checks a disk that fills");
#endif
        std::filesystem::remove(output);
        std::filesystem::create_symlink("/dev/full", output);
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QStringList untilError = afterRun;
        // The first bitmap's declaration and comment follow its pixels, and
        // complete the first block.
        std::vector<std::string> firstInput = converted(640, 480);
        firstInput.resize(5);
        for (const auto& part : {frame(a, true), firstInput}) {
            untilError << ToLines(part);
        }
        QCOMPARE(atBoxes.size(), std::size_t(2));
        QCOMPARE(atBoxes[1], untilError);
        QCOMPARE(MemoLines(form), untilError);
        QCOMPARE(wrongLooks, 0);
    }
};

QTEST_MAIN(ConvertTest)
#include "convert_test.moc"
