// ListBox1Click: what the operator's selection in the list becomes.

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

#include "window_fixture.h"

using namespace kestrin::testing;

namespace {

// The store can be longer than the selection, so only the first SelectedCount entries are copied.
// The count must not exceed the store's size, or the end iterator would be out of range.
std::vector<std::string> FirstSelected(const TForm1& form) {
    const auto& files = form.SelectedFiles();
    return {files.begin(), files.begin() + form.SelectedCount()};
}

}  // namespace

// Each test starts with a new folder of four bitmaps and a window opened on it, works the list by
// mouse or keyboard, and reads back the stored paths, the count, the path field and the status
// text. The long list builds a folder and window of its own.
class SelectionTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        // Replaces the folder and window together. The path can be read only after this, as the
        // folder is made here.
        opened_.emplace({"a.bmp", "b.bmp", "c.bmp", "d.bmp"});
        dir_ = opened_->folder.Path().string();
    }
    void cleanup() { opened_.reset(); }

    void threeSelectedFromTheBottomUp() {
        TForm1& form = *opened_->window.Form;
        // Clicked in the order d, c, b but stored as b, c, d: the store follows the order of the
        // list, not of the clicks.
        ClickRow(form.ListBox1, 3);
        ClickRow(form.ListBox1, 2, Qt::ControlModifier);
        ClickRow(form.ListBox1, 1, Qt::ControlModifier);
        QCOMPARE(FirstSelected(form),
                 (std::vector<std::string>{dir_ + kSep + "b.bmp", dir_ + kSep + "c.bmp",
                                           dir_ + kSep + "d.bmp"}));
        QCOMPARE(form.SelectedCount(), 3);
        QCOMPARE(form.Edit1->text(), QString("(multiple)"));
        QCOMPARE(form.StatusText(), QString("Ready. 3 files selected."));
    }

    void ctrlClickLeavesOne() {
        TForm1& form = *opened_->window.Form;
        ClickRow(form.ListBox1, 0);
        ClickRow(form.ListBox1, 1, Qt::ControlModifier);
        QCOMPARE(form.SelectedCount(), 2);
        // A second Ctrl+click on the same row takes it out of the selection again.
        ClickRow(form.ListBox1, 1, Qt::ControlModifier);
        QCOMPARE(FirstSelected(form), std::vector<std::string>{dir_ + kSep + "a.bmp"});
        QCOMPARE(form.Edit1->text().toStdString(), dir_ + kSep + "a.bmp");
        QCOMPARE(form.StatusText(), QString("Ready. 1 files selected."));
        // The current row stays on b while only a is selected. The path field must therefore be
        // filled from the selection and not from the current row.
        QCOMPARE(form.ListBox1->currentRow(), 1);
    }

    void ctrlClickLeavesNone() {
        TForm1& form = *opened_->window.Form;
        ClickRow(form.ListBox1, 2);
        // A text that no row would produce. It is still there after the last row is deselected, so
        // an empty selection leaves the path field alone.
        form.Edit1->setText("typed.bmp");
        ClickRow(form.ListBox1, 2, Qt::ControlModifier);
        QCOMPARE(form.SelectedCount(), 0);
        QCOMPARE(form.Edit1->text(), QString("typed.bmp"));
        QCOMPARE(form.StatusText(), QString("Ready. 0 files selected."));
    }

    void keyboardSelection() {
        TForm1& form = *opened_->window.Form;
        form.ListBox1->setFocus();
        // The range starts at the first row and grows by one with each press, so two presses
        // select three rows.
        QTest::keyClick(form.ListBox1, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(form.ListBox1, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(FirstSelected(form),
                 (std::vector<std::string>{dir_ + kSep + "a.bmp", dir_ + kSep + "b.bmp",
                                           dir_ + kSep + "c.bmp"}));
        QCOMPARE(form.StatusText(), QString("Ready. 3 files selected."));
        // Without Shift the key replaces the range by the last row alone.
        QTest::keyClick(form.ListBox1, Qt::Key_End);
        QCOMPARE(FirstSelected(form), std::vector<std::string>{dir_ + kSep + "d.bmp"});
        QCOMPARE(form.Edit1->text().toStdString(), dir_ + kSep + "d.bmp");
    }

    // A later, smaller selection replaces the front of the store; the run
    // takes only as many entries as were selected.
    void smallerSelectionAfterLarger() {
        TForm1& form = *opened_->window.Form;
        form.OutputType->SetItemIndex(0);
        ClickRow(form.ListBox1, 0);
        // Fills the store with all four paths, so that a and b stand at its front.
        ClickRow(form.ListBox1, 3, Qt::ShiftModifier);
        QCOMPARE(form.SelectedCount(), 4);
        // A plain click drops the four and keeps c; the next click adds d. The two front entries
        // must now be c and d.
        ClickRow(form.ListBox1, 2);
        ClickRow(form.ListBox1, 3, Qt::ControlModifier);
        QCOMPARE(FirstSelected(form),
                 (std::vector<std::string>{dir_ + kSep + "c.bmp", dir_ + kSep + "d.bmp"}));

        const qsizetype before = MemoLines(form).size();
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        QStringList inputs = MemoLinesFrom(form, before).filter(QRegularExpression("^Input file:"));
        // A run that went by the length of the store instead of the count could list more than
        // these two.
        QCOMPARE(inputs, Lines({"Input file:" + dir_ + kSep + "c.bmp",
                                "Input file:" + dir_ + kSep + "d.bmp"}));
    }

    // A long list, far past the original store of 16385 entries, selected
    // whole and converted in one run. Most entries are empty files; the
    // three bitmaps among them, at the top, in the middle and at the bottom,
    // all reach the one output.
    void longListConvertedWhole() {
        TempFolder many;
        const int count = 20000;
        // Rows 0, 10000 and 19999.
        const std::vector<int> bitmaps = {0, count / 2, count - 1};
        for (int i = 0; i < count; ++i) {
            char name[32];
            // Five digits with leading zeros make the order by name the same as the order by
            // number, so f19999.bmp is the last row.
            std::snprintf(name, sizeof name, "f%05d.bmp", i);
            const bool bitmap = std::find(bitmaps.begin(), bitmaps.end(), i) != bitmaps.end();
            many.Write(name, bitmap ? SmallBitmap() : std::vector<std::uint8_t>{});
        }
        WindowUnderTest window(many.Path().string());
        TForm1& form = *window.Form;
        QCOMPARE(form.ListBox1->count(), count);
        form.OutputType->SetItemIndex(0);
        form.ListBox1->setFocus();
        QTest::keyClick(form.ListBox1, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(form.SelectedCount(), count);
        QCOMPARE(form.StatusText(), QString("Ready. 20000 files selected."));
        const std::string last = many.Path().string() + kSep + "f19999.bmp";
        QCOMPARE(form.SelectedFiles().at(count - 1), last);

        // Every entry reaches the run: each empty file gets its box.
        QTest::mouseClick(form.ConvBtn, Qt::LeftButton);
        // 20000 entries less three bitmaps leave 19997 boxes. The cast gives both sides the same
        // type, which QCOMPARE needs.
        QCOMPARE(window.Boxes.size(), std::size_t(count) - bitmaps.size());
        const QStringList lines = MemoLines(form);
        QCOMPARE(lines.filter(QRegularExpression("^Input file:")).size(), count);
        QCOMPARE(lines.filter(QRegularExpression("^Input file:")).last().toStdString(),
                 "Input file:" + last);
        QCOMPARE(lines.filter("OK - Conversion finished").size(), qsizetype(bitmaps.size()));
        QCOMPARE(lines.last(), QString("Files closed"));
        const std::string pixels =
            Bytes({0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF});
        // Each bitmap gives twelve bytes, and the three follow one another in a single file of 36
        // bytes named after the first input.
        QCOMPARE(ReadFile(many / "f00000.dat"), pixels + pixels + pixels);
    }

  private:
    // Optional, because the test object outlives the single tests while the folder and window must
    // be new for each.
    std::optional<WindowInFolder> opened_;
    std::string dir_;
};

QTEST_MAIN(SelectionTest)
#include "selection_test.moc"
