// What FormCreate finds beside the program and how the window opens with it,
// and the pieces it is built from: the program's folder, the application's
// title and the search.

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>
#include <fstream>

#include "application_title.h"
#include "bitmap_search.h"
#include "program_folder.h"
#include "window_fixture.h"

using namespace kestrin::testing;
using kestrin::window::FoundBitmap;

namespace {

// NAME is UTF-8, on Windows as well.
void WriteSized(const TempFolder& folder, const std::string& name, std::size_t size) {
    // A path made from a std::u8string is read as UTF-8 on every platform. From a plain
    // std::string, Windows would read it in the process's code page, and "é.bmp" could get another
    // name on disk.
    std::ofstream out(
        folder.Path() / std::filesystem::path(std::u8string(name.begin(), name.end())),
        std::ios::binary);
    // The bytes form no valid bitmap, so these files suit tests of names and sizes, while tests
    // that convert use SmallBitmap(). Binary mode keeps the count exact, and a size of 0 leaves an
    // empty file.
    out << std::string(size, '\x42');
}

// The size the system reports for the entry itself, not what a link names.
std::uint64_t EntrySize(const std::string& path) {
#ifdef _WIN32
    // Zeroed before the call, whose result is not looked at: a path that cannot be read gives a
    // size of 0.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    // The high half must be widened before the shift, because shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
#else
    // The word struct is needed here because POSIX also has a function called stat. lstat does not
    // follow a link, so a link would report its own size.
    struct stat status {};
    ::lstat(path.c_str(), &status);
    // st_size is signed; the cast gives both platforms the same return type.
    return static_cast<std::uint64_t>(status.st_size);
#endif
}

// Row numbers as text, in the order of the list: rows 0 and 2 selected give {"0", "2"}. Asking
// each item in turn keeps the result independent of the order in which rows were selected.
QStringList SelectedRows(const TForm1& form) {
    QStringList rows;
    for (int row = 0; row < form.ListBox1->count(); ++row) {
        if (form.ListBox1->item(row)->isSelected()) {
            rows << QString::number(row);
        }
    }
    return rows;
}

// The last line of the log after a successful opening. The round brackets matter: with braces the
// string would hold two characters, the one with code 111 and a hyphen.
const std::string kHyphens(111, '-');

// A symbolic link, which the search passes over. Wine makes none (Windows
// only with a privilege): there the link is missing and the rest of each
// listing is still checked.
void MakeLink(const std::filesystem::path& target, const std::filesystem::path& link) {
#ifdef _WIN32
    // Passing an error_code makes a refused link a silent no-op; without it the call would throw
    // and end the test.
    std::error_code noLinks;
    // Windows has separate links for files and folders, so the target must exist before MakeLink
    // is called, or a folder would get a file link.
    if (std::filesystem::is_directory(target)) {
        std::filesystem::create_directory_symlink(target, link, noLinks);
    } else {
        std::filesystem::create_symlink(target, link, noLinks);
    }
#else
    // This form throws on failure, so a link that cannot be made here fails the test instead of
    // thinning out the listing.
    std::filesystem::create_symlink(target, link);
#endif
}

}  // namespace

// Each window test fills a folder first and constructs WindowUnderTest afterwards, because the
// search runs while the window is being created; the checks then read the log, the list and the
// edit fields. The remaining tests call the search, ProgramFolderOf or ApplicationTitle directly.
// A slot ending in _data supplies the rows for the slot of the same name. Opening a window also
// moves the current directory of the whole process, which the tests share.
class DiscoveryTest : public QObject {
    Q_OBJECT

  private slots:
    // splash.bmp is written first, yet logo.bmp gets number 1: the listing goes by name, not by
    // creation.
    void twoBitmapsAsInTheExample() {
        TempFolder folder;
        const std::string dir = folder.Path().string();
        WriteSized(folder, "splash.bmp", 654);
        WriteSized(folder, "logo.bmp", 822);
        WindowUnderTest window(dir);
        const TForm1& form = *window.Form;

        QCOMPARE(MemoLines(form),
                 Lines({"", "Directory : " + dir, ".bmp files found :",
                        "1 : logo.bmp ( Grösse=822 Bytes )", "2 : splash.bmp ( Grösse=654 Bytes )",
                        "Output:Color selected.", "Outputtype:Header selected.", kHyphens}));
        // The list holds full paths, whereas the log shows bare names below its Directory line.
        QCOMPARE(ListEntries(form), Lines({dir + kSep + "logo.bmp", dir + kSep + "splash.bmp"}));
        QCOMPARE(SelectedRows(form), QStringList({"0"}));
        // Edit1 repeats the preselected entry; Edit2 proposes an output file in the searched
        // folder.
        QCOMPARE(form.Edit1->text().toStdString(), dir + kSep + "logo.bmp");
        QCOMPARE(form.Edit2->text().toStdString(), dir + kSep + "Media.pic");
        QCOMPARE(form.StatusText(), QString("Ready. 2 files found."));
        QCOMPARE(form.SelectedCount(), 1);
        // The preselection is the program's, not the operator's: no ListBox1Click.
        QVERIFY(form.SelectedFiles().empty());
        QCOMPARE(form.ProgramDir(), dir);
        // The window makes the searched folder current, so a relative path used after this point
        // starts there.
        QCOMPARE(std::filesystem::current_path(), folder.Path());
        QVERIFY(window.Boxes.empty());
    }

    void folderWithoutBitmaps() {
        TempFolder folder;
        const std::string dir = folder.Path().string();
        // Near misses of the pattern: "bmp" has no dot, "picture.bmpx" has a letter too many and
        // "picture.bm" one too few.
        for (const char* name : {"notes.txt", "bmp", "picture.bmpx", "picture.bm"}) {
            WriteSized(folder, name, 60);
        }
        WindowUnderTest window(dir);
        TForm1& form = *window.Form;

        QCOMPARE(MemoLines(form),
                 Lines({"", "Directory : " + dir, "no BMP files found in directory...",
                        "Output:Color selected.", "Outputtype:Header selected.", kHyphens}));
        QCOMPARE(form.ListBox1->count(), 0);
        QCOMPARE(form.StatusText(), QString("no files found"));
        QVERIFY(form.Edit1->text().isEmpty());
        QCOMPARE(form.Edit2->text().toStdString(), dir + kSep + "Media.pic");
        QCOMPARE(form.SelectedCount(), 0);

        // Nothing selected: a Convert logs nothing and creates nothing.
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // Still the six lines compared above, counting the empty first one, so the click added
        // nothing.
        QCOMPARE(MemoLines(form).size(), 6);
        QCOMPARE(form.ProgressBar1->value(), 0);
        // The four files written at the start; an output file would make five. A
        // default-constructed directory_iterator serves as the end.
        QCOMPARE(std::distance(std::filesystem::directory_iterator(folder.Path()),
                               std::filesystem::directory_iterator()),
                 4);
    }

    void oneBitmap() {
        TempFolder folder;
        folder.Write("only.bmp", SmallBitmap());
        WindowUnderTest window(folder.Path().string());
        QCOMPARE(window->StatusText(), QString("Ready. 1 files found."));
        QCOMPARE(MemoLines(*window.Form).at(3), QString("1 : only.bmp ( Grösse=70 Bytes )"));
    }

    // Hidden entries, any letter case, folders and names outside ASCII are
    // listed, in byte order; a symbolic link is passed over without a number.
    void everyKindOfEntry() {
        TempFolder folder;
        const std::string dir = folder.Path().string();
        // The files are written out of order and with different sizes, so a size attached to
        // another name would show. The names also differ by more than letter case, which keeps
        // them apart on file systems that ignore it.
        WriteSized(folder, "zz.bmp", 1);
        WriteSized(folder, "c.Bmp", 7);
        WriteSized(folder, "B.BMP", 5);
        WriteSized(folder, ".hidden.bmp", 3);
        WriteSized(folder, "é.bmp", 11);
        // The folder has to exist before a-link.bmp is made, since MakeLink looks at the target to
        // choose the kind of link.
        std::filesystem::create_directory(folder.Path() / "dir.bmp");
        MakeLink(folder.Path() / "zz.bmp", folder.Path() / "link.bmp");
        MakeLink(folder.Path() / "dir.bmp", folder.Path() / "a-link.bmp");
        // What a folder reports as its size depends on the file system, so the expected number is
        // asked for and not written down.
        const std::string folderSize = std::to_string(EntrySize(dir + kSep + "dir.bmp"));

        WindowUnderTest window(dir);
        const TForm1& form = *window.Form;
        // Byte order puts "." (0x2E) before "B" (0x42), then "c", "d" and "z", and "é" last
        // because its UTF-8 form starts with 0xC3. a-link.bmp would fall between B.BMP and c.Bmp,
        // and link.bmp between dir.bmp and zz.bmp, so a number spent on either would shift the
        // entries after it.
        QCOMPARE(MemoLinesFrom(form, 2),
                 Lines({".bmp files found :", "1 : .hidden.bmp ( Grösse=3 Bytes )",
                        "2 : B.BMP ( Grösse=5 Bytes )", "3 : c.Bmp ( Grösse=7 Bytes )",
                        "4 : dir.bmp ( Grösse=" + folderSize + " Bytes )",
                        "5 : zz.bmp ( Grösse=1 Bytes )", "6 : é.bmp ( Grösse=11 Bytes )",
                        "Output:Color selected.", "Outputtype:Header selected.", kHyphens}));
        QCOMPARE(ListEntries(form),
                 Lines({dir + kSep + ".hidden.bmp", dir + kSep + "B.BMP", dir + kSep + "c.Bmp",
                        dir + kSep + "dir.bmp", dir + kSep + "zz.bmp", dir + kSep + "é.bmp"}));
        QCOMPARE(form.Edit1->text().toStdString(), dir + kSep + ".hidden.bmp");
        QCOMPARE(form.StatusText(), QString("Ready. 6 files found."));
    }

    // A FIFO named like a bitmap is listed like any entry; neither the search
    // nor a Convert of it may wait for a writer that never comes.
    void fifoNamedLikeABitmap() {
#ifdef _WIN32
        QSKIP("Windows folders hold no FIFOs; the Linux run checks one named like a bitmap");
#else
        TempFolder folder;
        const std::string dir = folder.Path().string();
        // mkfifo returns 0 on success. "pipe.bmp" sorts before "real.bmp", which makes the FIFO
        // the preselected entry and so the one that Convert takes.
        QCOMPARE(::mkfifo((dir + kSep + "pipe.bmp").c_str(), 0644), 0);
        folder.Write("real.bmp", SmallBitmap());

        WindowUnderTest window(dir);
        TForm1& form = *window.Form;
        QCOMPARE(MemoLinesFrom(form, 3).mid(0, 2),
                 Lines({"1 : pipe.bmp ( Grösse=0 Bytes )", "2 : real.bmp ( Grösse=70 Bytes )"}));
        QCOMPARE(form.Edit1->text().toStdString(), dir + kSep + "pipe.bmp");

        // That this click returns is part of the check: a plain blocking open of a FIFO for
        // reading waits until someone opens it for writing.
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QCOMPARE(window.Boxes,
                 (std::vector<RecordedBox>{{"Error - File is empty !", "Input File Error"}}));
        // A refused input still ends the run with its usual closing line.
        QCOMPARE(MemoLines(form).back(), QString("Files closed"));
#endif
    }

    // The application's error box, before the window is first shown; then
    // the window opens with what FormCreate had done.
    void failedChangeOfDirectory() {
        const std::string dir = "/nonexistent-kestrin-folder/inner";
        SeenBox seen;
        // This has to be arranged before the window is constructed: the box opens inside the
        // constructor, which does not return until the box is closed.
        CloseNextBox(seen);
        WindowUnderTest window({dir + kSep + kProgramName, kestrin::window::ShowCriticalBox,
                                kestrin::window::PumpTiming::EveryCall()});
        const TForm1& form = *window.Form;

        QCOMPARE(seen.Text, QString("Datei nicht gefunden."));
        QCOMPARE(seen.Title, QString(kApplicationTitle));
        CheckErrorBoxOf(seen, &form);
        QCOMPARE(seen.LastLogLine.toStdString(), "Directory : " + dir);
        QVERIFY(!seen.ParentVisible);
        // FormCreate logs the directory and fills Edit1 before the change of directory fails. What
        // comes later has not happened: no search, no settings lines, and Edit2 still has its
        // initial text.
        QCOMPARE(MemoLines(form), Lines({"", "Directory : " + dir}));
        QCOMPARE(form.ListBox1->count(), 0);
        QCOMPARE(form.SelectedCount(), 0);
        QCOMPARE(form.Edit1->text().toStdString(), dir);
        QCOMPARE(form.Edit2->text(), QString("Edit2"));
        QVERIFY(form.StatusText().isEmpty());
    }

    void programInTheRootFolder() {
        // An empty folder stands for the root: adding a separator and a name to it gives
        // "/Media.pic", where "/" as the folder would give two separators.
        WindowUnderTest window(std::string{});
        QCOMPARE(window->ProgramDir(), std::string());
        QCOMPARE(MemoLines(*window.Form).at(1), QString("Directory : "));
        QCOMPARE(window->Edit2->text().toStdString(), kSep + "Media.pic");
        // On Windows the root folder of the current drive.
        QCOMPARE(std::filesystem::current_path(), std::filesystem::current_path().root_path());
        QVERIFY(window.Boxes.empty());
    }

    // "dir" is the folder without a closing separator, and "searched" is what FolderPath makes of
    // it. The two differ only for the root, where "" becomes a lone separator. "fromPath" is false
    // when the executable has no folder part and the current directory steps in.
    void programFolderOfTheExecutable_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("dir");
        QTest::addColumn<bool>("fromPath");
        QTest::addColumn<QString>("searched");
#ifdef _WIN32
        QTest::newRow("nested") << "C:\\Program Files\\Kestrin\\prog.exe"
                                << "C:\\Program Files\\Kestrin" << true
                                << "C:\\Program Files\\Kestrin";
        QTest::newRow("forward slashes") << "C:/Tools/bin/prog.exe"
                                         << "C:/Tools/bin" << true << "C:/Tools/bin";
        QTest::newRow("both") << "C:\\Tools/bin\\prog.exe"
                              << "C:\\Tools/bin" << true << "C:\\Tools/bin";
        QTest::newRow("root") << "\\prog.exe"
                              << "" << true << "\\";
#else
        QTest::newRow("nested") << "/opt/kestrin/bin/prog"
                                << "/opt/kestrin/bin" << true << "/opt/kestrin/bin";
        QTest::newRow("dotted folder") << "/a.b/prog.exe"
                                       << "/a.b" << true << "/a.b";
        QTest::newRow("root") << "/prog"
                              << "" << true << "/";
#endif
        QTest::newRow("bare name") << "prog"
                                   << "%CWD%" << false << "%CWD%";
    }

    void programFolderOfTheExecutable() {
        QFETCH(QString, executable);
        QFETCH(QString, dir);
        QFETCH(bool, fromPath);
        QFETCH(QString, searched);
        const QString cwd = QString::fromStdString(std::filesystem::current_path().string());
        // The placeholder is filled in here, so the expected folder is the one that is current
        // when ProgramFolderOf is called.
        dir.replace("%CWD%", cwd);
        searched.replace("%CWD%", cwd);
        const auto folder = kestrin::window::ProgramFolderOf(executable.toStdString());
        QCOMPARE(QString::fromStdString(folder.Dir), dir);
        QCOMPARE(folder.FromExecutablePath, fromPath);
        QCOMPARE(QString::fromStdString(kestrin::window::FolderPath(folder.Dir)), searched);
    }

    // The title is the file name up to its first dot, with the first character kept and the rest
    // in lower case: "SAMPLE.Tool.exe" is cut to "SAMPLE" and becomes "Sample". A lower-case first
    // letter is not raised, dots in folder names do not count, and a name that starts with a dot
    // gives an empty title.
    void applicationTitle_data() {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("title");
        QTest::newRow("ours") << "/usr/bin/kestrin-media-converter" << kApplicationTitle;
        QTest::newRow("two dots") << "C:/Tools/SAMPLE.Tool.exe"
                                  << "Sample";
        QTest::newRow("dotted folder") << "/a.b/PROG"
                                       << "Prog";
        QTest::newRow("beyond ASCII") << "/x/ÄRGER.bin"
                                      << "Ärger";
        QTest::newRow("lower first") << "/x/kESTRIN"
                                     << "kestrin";
        QTest::newRow("dot first") << "/x/.hidden"
                                   << "";
    }

    void applicationTitle() {
        QFETCH(QString, executable);
        QFETCH(QString, title);
        QCOMPARE(
            QString::fromStdString(kestrin::window::ApplicationTitle(executable.toStdString())),
            title);
    }

    // Hundreds of entries: the sizes are asked in shares, the links among
    // them still passed over; the log's lines, many more than one paragraph
    // of Memo1 holds, read and copy as one line each.
    void manyEntries() {
        TempFolder folder;
        const std::string dir = folder.Path().string();
        QStringList expectedLog = {".bmp files found :"};
        QStringList expectedList;
        int number = 0;
        for (int i = 0; i < 1500; ++i) {
            char name[32];
            // Padding to four digits makes the order of creation the byte order too; without it
            // "b10.bmp" would come before "b2.bmp".
            std::snprintf(name, sizeof name, "b%04d.bmp", i);
            // True for 5, 102, 199 and so on up to 1460: 16 links, leaving 1484 numbered entries.
            // Their target, b0000.bmp, was written in the first round.
            if (i % 97 == 5) {
                MakeLink(folder.Path() / "b0000.bmp", folder.Path() / name);
                continue;
            }
            const std::size_t size = static_cast<std::size_t>(i % 53);
            WriteSized(folder, name, size);
            // The number grows only for entries that are listed: b0004.bmp is number 5, the link
            // b0005.bmp has none, and b0006.bmp is number 6.
            expectedLog << QString("%1 : %2 ( Grösse=%3 Bytes )").arg(++number).arg(name).arg(size);
            expectedList << QString::fromStdString(dir + kSep + name);
        }
        WindowUnderTest window(dir);
        TForm1& form = *window.Form;
        QCOMPARE(MemoLinesFrom(form, 2).mid(0, expectedLog.size()), expectedLog);
        QCOMPARE(ListEntries(form), expectedList);
        QCOMPARE(form.StatusText(), QString("Ready. %1 files found.").arg(number));

        form.Memo1->selectAll();
        form.Memo1->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), form.Memo1->toPlainText());
        // Splitting the copied text at its line breaks must give back the log's lines, so a break
        // added or lost inside a long log would show.
        QCOMPARE(QGuiApplication::clipboard()->text().split('\n'), MemoLines(form));
    }

    // The names come before the sizes; what has vanished or become a link
    // by the time its size is asked is left out, and said where it was.
    void searchInTwoSteps() {
#ifdef _WIN32
        QSKIP(
            "Windows lists each entry's size with its name, so nothing listed vanishes before "
            "its size is known; the Linux run checks the two steps");
#endif
        TempFolder folder;
        WriteSized(folder, "a.bmp", 1);
        WriteSized(folder, "b.bmp", 2);
        WriteSized(folder, "c.bmp", 3);
        WriteSized(folder, "d.bmp", 4);
        // The constructor reads the names and TakeFound asks for the sizes, so the changes to the
        // folder have to be made between the two.
        kestrin::window::BitmapSearch search(folder.Path().string(), /*beside=*/false);
        QCOMPARE(search.Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
        std::filesystem::remove(folder.Path() / "b.bmp");
        std::filesystem::remove(folder.Path() / "c.bmp");
        // c.bmp comes back under its old name as a link to a 1-byte file. Were the link followed,
        // c.bmp would be found with a size of 1.
        MakeLink(folder.Path() / "a.bmp", folder.Path() / "c.bmp");
        const std::vector<FoundBitmap> found = search.TakeFound();
        QCOMPARE(found.size(), std::size_t{2});
        QCOMPARE(found[0].Name, std::string("a.bmp"));
        QCOMPARE(found[0].Size, std::uint64_t{1});
        QCOMPARE(found[1].Name, std::string("d.bmp"));
        QCOMPARE(found[1].Size, std::uint64_t{4});
        // Positions in Names(), counted from 0: b.bmp is 1 and c.bmp is 2. The numbers in the log,
        // by contrast, start at 1.
        QCOMPARE(search.LeftOut(), (std::vector<std::size_t>{1, 2}));
    }

    // Both a missing folder and a path that exists but is no folder give an empty result, not an
    // exception.
    void unreadableFolderYieldsNothing() {
        QVERIFY(kestrin::window::FindBitmaps("/nonexistent-kestrin-folder").empty());
        TempFolder folder;
        WriteSized(folder, "plain.bmp", 2);
        // A file where the folder should be.
        QVERIFY(kestrin::window::FindBitmaps(folder / "plain.bmp").empty());
    }
};

// Supplies main(), which runs the private slots. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(DiscoveryTest)
#include "discovery_test.moc"
