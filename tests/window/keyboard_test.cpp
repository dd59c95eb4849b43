// The window at the keyboard: Enter and Return click the focused button, Tab
// enters a radio group on its selected item, and the focus frame shows from
// the start.

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include "window_fixture.h"

using namespace kestrin::testing;

class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        opened_.emplace({"only.bmp"});
        opened_->window.Form->show();
        QVERIFY(QTest::qWaitForWindowActive(opened_->window.Form.get()));
    }
    void cleanup() { opened_.reset(); }

    void enterClicksTheFocusedButton_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("convert");
        QTest::newRow("Return on Convert") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on Convert") << int(Qt::Key_Enter) << true;
        QTest::newRow("Return on Quit") << int(Qt::Key_Return) << false;
        QTest::newRow("Enter on Quit") << int(Qt::Key_Enter) << false;
    }

    void enterClicksTheFocusedButton() {
        QFETCH(int, key);
        QFETCH(bool, convert);
        TForm1& form = *opened_->window.Form;
        QPushButton* button = convert ? form.ConvBtn : form.QuitBtn;
        button->setFocus(Qt::TabFocusReason);
        const Qt::KeyboardModifiers modifiers =
            key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(button, Qt::Key(key), modifiers);

        QCOMPARE(std::filesystem::exists(opened_->folder.Path() / "only.h"), convert);
        QCOMPARE(form.isVisible(), convert);
        QCOMPARE(MemoLines(form).contains("Files closed"), convert);
    }

    // The group is one stop of the tab chain, entered forwards or backwards on
    // whichever item is selected at that moment.
    void tabEntersARadioGroupOnItsSelection_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("backwards");
        QTest::newRow("Output Color, Color, Tab") << "OutputColorRG" << 0 << false;
        QTest::newRow("Output Color, Mono, Tab") << "OutputColorRG" << 1 << false;
        QTest::newRow("Output Color, Mono, Shift-Tab") << "OutputColorRG" << 1 << true;
        QTest::newRow("Output Type, Header, Tab") << "OutputType" << 1 << false;
        QTest::newRow("Output Type, Binary, Tab") << "OutputType" << 0 << false;
        QTest::newRow("Output Type, Binary, Shift-Tab") << "OutputType" << 0 << true;
    }

    void tabEntersARadioGroupOnItsSelection() {
        QFETCH(QString, group);
        QFETCH(int, selected);
        QFETCH(bool, backwards);
        TForm1& form = *opened_->window.Form;
        const bool color = group == "OutputColorRG";
        kestrin::window::TRadioGroup* radio = color ? form.OutputColorRG : form.OutputType;
        radio->SetItemIndex(selected);
        // The neighbours in the tab chain: Convert, Output Color, Output Type, Quit.
        QWidget* before = color ? static_cast<QWidget*>(form.ConvBtn)
                                : form.OutputColorRG->Button(form.OutputColorRG->ItemIndex());
        QWidget* after = color ? form.OutputType->Button(form.OutputType->ItemIndex())
                               : static_cast<QWidget*>(form.QuitBtn);

        QWidget* start = backwards ? after : before;
        start->setFocus(Qt::TabFocusReason);
        QTest::keyClick(start, backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), radio->Button(selected));

        // Leaving the group takes one key, not one per item.
        QTest::keyClick(QApplication::focusWidget(), backwards ? Qt::Key_Backtab : Qt::Key_Tab,
                        backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCOMPARE(QApplication::focusWidget(), backwards ? before : after);
    }

    // Within a group the arrow keys move the selection, and the tab stop
    // moves with it.
    void arrowKeysMoveWithinAGroup() {
        TForm1& form = *opened_->window.Form;
        form.OutputColorRG->Button(0)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.OutputColorRG->Button(0), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), form.OutputColorRG->Button(1));
        QCOMPARE(form.OutputColorRG->ItemIndex(), 1);

        form.ConvBtn->setFocus(Qt::TabFocusReason);
        QTest::keyClick(form.ConvBtn, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), form.OutputColorRG->Button(1));
    }

    // A style draws the focus frame only for a window whose focus the keyboard
    // has moved; the window counts as such from the start.
    void focusFrameFromTheStart() {
        TForm1& form = *opened_->window.Form;
        QCOMPARE(QApplication::focusWidget(), form.QuitBtn);
        QStyleOptionButton option;
        option.initFrom(form.QuitBtn);
        QVERIFY(option.state & QStyle::State_HasFocus);
        QVERIFY(option.state & QStyle::State_KeyboardFocusChange);
    }

  private:
    std::optional<WindowInFolder> opened_;
};

QTEST_MAIN(KeyboardTest)
#include "keyboard_test.moc"
