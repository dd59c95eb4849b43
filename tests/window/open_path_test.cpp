// Which folder the window searches: its own, the user's pictures folder when
// installed, a folder or bitmap named on the command line, and a folder or
// bitmaps dropped onto the window.

#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include "program_folder.h"
#include "window_fixture.h"

using namespace kestrin::testing;

namespace {

const std::string kHyphens(111, '-');

// The lines FormCreate logs for a folder holding these bitmaps, in this order.
QStringList SearchLog(const std::string& dir, std::initializer_list<std::string> names) {
    // The list starts at the Directory line, without the empty line that a new log begins with.
    // Start-up checks therefore put QStringList("") in front, while checks after a drop append the
    // result to the earlier log.
    QStringList lines = Lines({"Directory : " + dir});
    int number = 0;
    for (const std::string& name : names) {
        // The heading goes in with the first name, so an empty list of names gets no heading and
        // takes the "no BMP files" line below instead.
        if (number == 0) {
            lines << ".bmp files found :";
        }
        ++number;
        // Each size is that of SmallBitmap(), so the helper fits only folders whose listed files
        // were written from it. Names must be passed in the order of the listing. One name gives
        // six lines in all, three names give eight.
        lines << QString::fromStdString(std::to_string(number) + " : " + name + " ( Grösse=" +
                                        std::to_string(SmallBitmap().size()) + " Bytes )");
    }
    if (number == 0) {
        lines << "no BMP files found in directory...";
    }
    return lines + Lines({"Output:Color selected.", "Outputtype:Header selected.", kHyphens});
}

// The texts of the selected entries from top to bottom, whatever the order in which they were
// selected or dropped.
QStringList SelectedEntries(const TForm1& form) {
    QStringList entries;
    for (int row = 0; row < form.ListBox1->count(); ++row) {
        if (form.ListBox1->item(row)->isSelected()) {
            entries << form.ListBox1->item(row)->text();
        }
    }
    return entries;
}

// Two folders of bitmaps: `own`, where the program lies, and `other`.
struct TwoFolders {
    // root is built before this body runs, so the two folders can be made in it. They share no
    // bitmap name, which lets a log or list show which one was searched.
    TwoFolders() {
        std::filesystem::create_directories(root.Path() / "own");
        std::filesystem::create_directories(root.Path() / "other");
        root.Write("own/mine.bmp", SmallBitmap());
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
            root.Write(std::string("other/") + name, SmallBitmap());
        }
        // Long enough not to count as empty, and without a bitmap's signature, so converting it
        // brings up the "no bitmap" error and not the one for an empty file.
        root.Write("other/notes.txt", std::vector<std::uint8_t>(64, 'x'));
    }
    std::string Own() const { return root / "own"; }
    std::string Other() const { return root / "other"; }

    // What a window started from `own` would be given. With an empty openPath it searches `own`;
    // otherwise it searches the folder named, or the folder of the file named.
    kestrin::window::WindowEnvironment Environment(const std::string& openPath = {}) const {
        // The second value is the function that shows error boxes. With nullptr here, the boxes
        // turn up in WindowUnderTest's Boxes, where a test can compare them, and no one has to
        // close them.
        kestrin::window::WindowEnvironment environment{Own() + kSep + kProgramName, nullptr,
                                                       kestrin::window::PumpTiming::EveryCall()};
        // This folder is not created, and `own` has no desktop entry beside it, so the program
        // counts as portable and the pictures folder must play no part.
        environment.PicturesFolder = root / "pictures";
        environment.OpenPath = openPath;
        return environment;
    }

    // Declare a TwoFolders before the window that uses it: locals are destroyed in reverse order,
    // so the folders then outlive the window.
    TempFolder root;
};

// Owns the data of one drag. Qt's drag events keep only a pointer to it, so the object has to live
// until the last event has been delivered; QMimeData cannot be copied, which is why it is filled
// in place.
struct DroppedUrls {
    explicit DroppedUrls(const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& path : paths) {
            // File managers pass file: URLs, not plain paths, so the window gets the same form
            // here.
            urls << QUrl::fromLocalFile(path);
        }
        data.setUrls(urls);
    }
    QMimeData data;
};

// Drops `paths` onto `target` as a file manager would; true when accepted.
bool Drop(QWidget* target, const QStringList& paths) {
    // One object serves both events and stays alive until the function returns. sendEvent delivers
    // at once, so the window has dealt with the drop by then.
    DroppedUrls dropped(paths);
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &dropped.data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // Sent even if the enter event was refused, which a real drag would not do. The result is true
    // only when both were accepted.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped.data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

// Short form for comparing the std::string paths of the fixture with Qt's text; both conversions
// use UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

// The tests differ in where the folder comes from: OpenPath in the environment, the pictures
// folder of an installed program, the program's own folder, or a drop on an open window. All lead
// to the same kind of search, so they compare the same things: the log against SearchLog, the
// list, the selection and the edit fields. Drops go through Drop(), which sends the events
// directly and needs no real drag.
class OpenPathTest : public QObject {
    Q_OBJECT

  private slots:
    // An installed program (its desktop entry under share/ beside its folder)
    // searches the pictures folder; a portable copy keeps to its own folder.
    void installedProgramSearchesThePicturesFolder_data() {
        QTest::addColumn<bool>("installed");
        QTest::newRow("installed") << true;
        QTest::newRow("portable") << false;
    }

    void installedProgramSearchesThePicturesFolder() {
        QFETCH(bool, installed);
        TempFolder prefix;
        std::filesystem::create_directories(prefix.Path() / "bin");
        std::filesystem::create_directories(prefix.Path() / "share/applications");
        std::filesystem::create_directories(prefix.Path() / "pictures");
        // Each folder has names of its own, so the log alone tells which one was searched.
        prefix.Write("bin/beside.bmp", SmallBitmap());
        prefix.Write("pictures/holiday.bmp", SmallBitmap());
        prefix.Write("pictures/logo.bmp", SmallBitmap());
        // The two rows differ in this file alone. It holds just a line break, so its presence
        // counts and not its content.
        if (installed) {
            prefix.Write("share/applications/kestrin-media-converter.desktop", {'\n'});
        }
        kestrin::window::WindowEnvironment environment{prefix / "bin/kestrin-media-converter",
                                                       nullptr,
                                                       kestrin::window::PumpTiming::EveryCall()};
        // The closing separator is deliberate: the expected folder below has none, so the window
        // must drop it before it logs the folder or joins names to it.
        environment.PicturesFolder = prefix / "pictures/";
        WindowUnderTest window(std::move(environment));
        const TForm1& form = *window.Form;

        const std::string dir = prefix / (installed ? "pictures" : "bin");
        const QStringList log = installed ? SearchLog(dir, {"holiday.bmp", "logo.bmp"})
                                          : SearchLog(dir, {"beside.bmp"});
        QCOMPARE(MemoLines(form), QStringList("") + log);
        // ProgramDir gives the folder searched, which for an installed program is not the one the
        // executable lies in.
        QCOMPARE(form.ProgramDir(), dir);
        QCOMPARE(form.Edit1->text(), Q(dir + kSep + (installed ? "holiday.bmp" : "beside.bmp")));
        QCOMPARE(form.Edit2->text(), Q(dir + kSep + "Media.pic"));
        QCOMPARE(kestrin::window::CurrentDirectory(), dir);
        QVERIFY(window.Boxes.empty());
    }

    // The program's own pictures folder: the user's, else the home folder.
    void picturesFolderOfThisProcess() {
#ifdef _WIN32
        QSKIP(
            "Windows names the pictures folder among the shell's known folders, not by HOME; "
            "the Linux run checks the fallback to the home folder");
#endif
        TempFolder home;
        // Both variables are saved because they belong to the whole process, and later tests run
        // in it too.
        const QByteArray savedHome = qgetenv("HOME");
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("HOME", QByteArray::fromStdString(home.Path().string()));
        // On Linux Qt reads the user's folder names from a file in the configuration folder.
        // Pointing that at a folder which does not exist keeps the settings of the machine's user
        // out of the result.
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home / ".config"));
        // Asked once before Pictures exists and once after, so the only difference between the two
        // answers is the folder itself.
        const std::string withoutPictures =
            kestrin::window::WindowEnvironment::ForThisProcess().PicturesFolder;
        std::filesystem::create_directory(home.Path() / "Pictures");
        const std::string withPictures =
            kestrin::window::WindowEnvironment::ForThisProcess().PicturesFolder;
        // Restored before the comparisons, because a failed QCOMPARE leaves the function at once
        // and would skip anything below it.
        qputenv("HOME", savedHome);
        qputenv("XDG_CONFIG_HOME", savedConfig);
        // qgetenv returns an empty array for a variable that is not set, and putting that back
        // would leave the variable set but empty; removing it restores the unset state.
        if (savedConfig.isEmpty()) {
            qunsetenv("XDG_CONFIG_HOME");
        }

        QCOMPARE(withoutPictures, home.Path().string());
        QCOMPARE(withPictures, home / "Pictures");
    }

    // Different spellings of one folder. "/../other/." after `other` goes up to the root folder,
    // down into `other` again and stays there.
    void argumentFolder_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("as written") << "";
        QTest::newRow("trailing separator") << "/";
        QTest::newRow("with dot parts") << "/../other/.";
#ifdef _WIN32
        // Both separators name folders there.
        QTest::newRow("trailing backslash") << "\\";
        QTest::newRow("backslash dot parts") << "\\..\\other\\.";
#endif
    }

    void argumentFolder() {
        QFETCH(QString, suffix);
        TwoFolders folders;
        WindowUnderTest window(folders.Environment(folders.Other() + suffix.toStdString()));
        const TForm1& form = *window.Form;

        // The expected text is the same for every row: the path is brought to its plain form
        // before it is logged, listed or joined with a name.
        QCOMPARE(MemoLines(form),
                 QStringList("") + SearchLog(folders.Other(), {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(ListEntries(form),
                 Lines({folders.Other() + kSep + "a.bmp", folders.Other() + kSep + "b.bmp",
                        folders.Other() + kSep + "c.bmp"}));
        QCOMPARE(SelectedEntries(form), Lines({folders.Other() + kSep + "a.bmp"}));
        QCOMPARE(form.SelectedCount(), 1);
        QCOMPARE(form.StatusText(), QString("Ready. 3 files found."));
    }

    // The file's folder is searched and the file is the selected entry; a
    // Convert converts it.
    void argumentFile() {
        TwoFolders folders;
        // b.bmp is the second of three, so it cannot be mistaken for the usual preselection of the
        // first entry.
        const std::string file = folders.Other() + kSep + "b.bmp";
        WindowUnderTest window(folders.Environment(file));
        TForm1& form = *window.Form;

        QCOMPARE(MemoLines(form),
                 QStringList("") + SearchLog(folders.Other(), {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(SelectedEntries(form), Lines({file}));
        QCOMPARE(form.Edit1->text(), Q(file));
        QCOMPARE(form.SelectedCount(), 1);

        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // The header is written beside its input, under the same name with another ending. That
        // a.h is missing shows that only the selected entry was converted.
        QCOMPARE(ReadFile(folders.Other() + kSep + "b.h"),
                 ExpectedSmallHeader(folders.Other() + kSep + "b.h", "b", true));
        QVERIFY(!std::filesystem::exists(folders.Other() + kSep + "a.h"));
        QVERIFY(window.Boxes.empty());
    }

    // A file that is not listed is still what Convert takes, so that the
    // operator learns what is wrong with it.
    void argumentFileNotListed() {
        TwoFolders folders;
        const std::string file = folders.Other() + kSep + "notes.txt";
        WindowUnderTest window(folders.Environment(file));
        TForm1& form = *window.Form;

        // The folder of the named file is searched as usual, but with no matching entry nothing is
        // selected, not even the first one.
        QCOMPARE(ListEntries(form).size(), 3);
        QVERIFY(SelectedEntries(form).isEmpty());
        QCOMPARE(form.Edit1->text(), Q(file));
        QCOMPARE(form.SelectedCount(), 0);
        // With no entry selected, Convert takes the path from Edit1. Had that field been empty,
        // there would be nothing to convert and no box.
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(window.Boxes,
                 std::vector<RecordedBox>({{"Error - File is no bitmap !", "Input File Error"}}));
    }

    // A folder that is not there: the error box of a failed directory change,
    // and the window opens with an empty list.
    void argumentFolderMissing() {
        TwoFolders folders;
        // Neither the file nor its folder exists. The box comes up while the window is being
        // constructed and is already recorded when the constructor returns.
        WindowUnderTest window(folders.Environment(folders.root / "gone/pic.bmp"));
        const TForm1& form = *window.Form;
        QCOMPARE(window.Boxes,
                 std::vector<RecordedBox>({{"Datei nicht gefunden.", kApplicationTitle}}));
        QCOMPARE(form.ListBox1->count(), 0);
    }

    // A dropped folder is searched anew and logged as at start-up, below what
    // the log held; onto a text field too, which would otherwise take the
    // folder's name as text.
    void dropFolder_data() {
        QTest::addColumn<QString>("target");
        QTest::newRow("onto the window") << "Form1";
        QTest::newRow("onto Edit1") << "Edit1";
        QTest::newRow("onto the log") << "Memo1";
    }

    void dropFolder() {
        QFETCH(QString, target);
        TwoFolders folders;
        WindowUnderTest window(folders.Environment());
        TForm1& form = *window.Form;
        // Kept because the log grows with a drop, whereas the list is replaced: the checks below
        // expect these lines first and the new search after them, but no entry of `own`.
        const QStringList before = MemoLines(form);
        QCOMPARE(before, QStringList("") + SearchLog(folders.Own(), {"mine.bmp"}));
        // The text area of a scrolling widget is its viewport, and that is where a real drop on
        // the log arrives. The casts give the branches one common pointer type.
        QWidget* onto = target == "Form1"   ? static_cast<QWidget*>(&form)
                        : target == "Edit1" ? static_cast<QWidget*>(form.Edit1)
                                            : form.Memo1->viewport();

        QVERIFY(Drop(onto, {Q(folders.Other())}));
        QCOMPARE(MemoLines(form), before + SearchLog(folders.Other(), {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(ListEntries(form),
                 Lines({folders.Other() + kSep + "a.bmp", folders.Other() + kSep + "b.bmp",
                        folders.Other() + kSep + "c.bmp"}));
        QCOMPARE(SelectedEntries(form), Lines({folders.Other() + kSep + "a.bmp"}));
        QCOMPARE(form.Edit1->text(), Q(folders.Other() + kSep + "a.bmp"));
        QCOMPARE(form.Edit2->text(), Q(folders.Other() + kSep + "Media.pic"));
        // The dropped folder takes the place of the first one throughout, including the current
        // directory of the process.
        QCOMPARE(form.ProgramDir(), folders.Other());
        QCOMPARE(kestrin::window::CurrentDirectory(), folders.Other());
    }

    // Dropped files: their folder is searched and they are the selection, as
    // if the operator had selected them.
    void dropFiles() {
        TwoFolders folders;
        WindowUnderTest window(folders.Environment());
        TForm1& form = *window.Form;
        const std::string a = folders.Other() + kSep + "a.bmp";
        const std::string c = folders.Other() + kSep + "c.bmp";

        // c.bmp is dropped before a.bmp on purpose: the selection below comes out in the order of
        // the list, a and then c.
        QVERIFY(Drop(&form, {Q(c), Q(a)}));
        // The last eight lines are those of the new search: the directory, the heading, three
        // bitmaps, two settings and the hyphens.
        QCOMPARE(MemoLines(form).mid(MemoLines(form).size() - 8),
                 SearchLog(folders.Other(), {"a.bmp", "b.bmp", "c.bmp"}));
        QCOMPARE(SelectedEntries(form), Lines({a, c}));
        QCOMPARE(form.SelectedFiles(), (std::vector<std::string>{a, c}));
        QCOMPARE(form.SelectedCount(), 2);
        // With more than one file selected, Edit1 shows this text in place of a path, so the paths
        // have to come from SelectedFiles.
        QCOMPARE(form.Edit1->text(), QString("(multiple)"));
        QCOMPARE(form.StatusText(), QString("Ready. 2 files selected."));

        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QVERIFY(std::filesystem::exists(folders.Other() + kSep + "a.h"));
        QVERIFY(MemoLines(form).contains(Q("Input file:" + c)));
    }

    // What the window cannot open as one search is refused whole: files from
    // two folders, a folder with other entries, anything not a local file.
    void dropRefused_data() {
        QTest::addColumn<QStringList>("dropped");
        // Each of these would be accepted alone; it is the combination that names more than one
        // search.
        QTest::newRow("files from two folders") << QStringList{"other/a.bmp", "own/mine.bmp"};
        QTest::newRow("a folder and a file") << QStringList{"other", "own/mine.bmp"};
        QTest::newRow("two folders") << QStringList{"other", "own"};
    }

    void dropRefused() {
        QFETCH(QStringList, dropped);
        TwoFolders folders;
        WindowUnderTest window(folders.Environment());
        TForm1& form = *window.Form;
        const QStringList before = MemoLines(form);
        QStringList paths;
        for (const QString& path : dropped) {
            // The rows hold relative names because the temporary folder exists only once the test
            // itself runs.
            paths << Q(folders.root / path.toStdString());
        }
        QVERIFY(!Drop(&form, paths));

        QMimeData remote;
        remote.setUrls({QUrl("https://example.org/picture.bmp")});
        // Only the drop is sent, with no enter event before it, so the refusal has to come from
        // the handling of the drop itself.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&form, &drop);
        QVERIFY(!drop.isAccepted());

        // Refusing leaves no trace: no line in the log, and the list still shows the first folder.
        QCOMPARE(MemoLines(form), before);
        QCOMPARE(ListEntries(form), Lines({folders.Own() + kSep + "mine.bmp"}));
    }

    // During a run a drop is refused: the run's inputs and the list stay.
    void dropRefusedDuringARun() {
        TwoFolders folders;
        WindowUnderTest window(folders.Environment());
        TForm1& form = *window.Form;
        // Starts as true, so the check after the run also fails if the callback was not reached or
        // stopped at its own QVERIFY, which leaves only the callback.
        bool accepted = true;
        // Has to be set up before the click, which returns only when the run is over; the callback
        // fires while the run lets the window handle events. Capturing locals by reference works
        // because they are still alive then.
        AtNextPump([&] {
            QVERIFY(form.RunActive());
            accepted = Drop(&form, {Q(folders.Other())});
        });
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);

        QVERIFY(!accepted);
        QCOMPARE(ListEntries(form), Lines({folders.Own() + kSep + "mine.bmp"}));
        // Each search logs one Directory line, so a single one means that no second search began.
        QCOMPARE(MemoLines(form).filter("Directory : ").size(), 1);
        // The refused drop did not cut the run short: the output for the original input was
        // written.
        QVERIFY(std::filesystem::exists(folders.Own() + kSep + "mine.h"));
        // Once the run is over, the same drop is taken.
        QVERIFY(Drop(&form, {Q(folders.Other())}));
        QCOMPARE(form.ProgramDir(), folders.Other());
    }
};

QTEST_MAIN(OpenPathTest)
#include "open_path_test.moc"
