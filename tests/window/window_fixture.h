#pragma once

#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KestrinMediaUnit1.h"
#include "bitmap_builder.h"
#include "program_folder.h"
#include "temp_folder.h"

namespace kestrin::testing {

// What the window puts between a folder and a name: '\\' on Windows.
inline const std::string kSep(1, window::kPathSeparator);

// Wine passes on no variable whose name begins with QT_, and the offscreen
// platform on Windows finds no fonts unless told their folder: the Windows
// run names it in KESTRIN_QPA_FONTDIR, which reaches Qt before QApplication
// is made.
inline const bool kFontFolderTaken = [] {
    if (const char* folder = std::getenv("KESTRIN_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", folder);
    }
    return true;
}();

inline constexpr const char* kProgramName = "kestrin-media-converter";
// The first character keeps its case, the rest is lower case.
inline constexpr const char* kApplicationTitle = "kestrin-media-converter";

struct RecordedBox {
    std::string Text;
    std::string Caption;
    bool operator==(const RecordedBox&) const = default;
};

// A window whose log can be watched line by line as the run writes it.
class ObservedForm : public TForm1 {
  public:
    using TForm1::TForm1;

    void AppendLog(const std::string& text) override {
        TForm1::AppendLog(text);
        if (OnLog) {
            OnLog(text);
        }
    }

    std::function<void(const std::string&)> OnLog;
};

// A window that takes `folder` for the program's folder, records its boxes
// instead of showing them, and handles pending events at every pump.
struct WindowUnderTest {
    explicit WindowUnderTest(const std::string& folder)
        : WindowUnderTest(window::WindowEnvironment{folder + kSep + kProgramName, nullptr,
                                                    window::PumpTiming::EveryCall()}) {}

    explicit WindowUnderTest(window::WindowEnvironment environment) {
        if (!environment.ShowBox) {
            environment.ShowBox = [this](QWidget*, const std::string& text,
                                         const std::string& caption) {
                Boxes.push_back({text, caption});
            };
        }
        Form = std::make_unique<ObservedForm>(std::move(environment));
    }

    ObservedForm* operator->() const { return Form.get(); }

    std::vector<RecordedBox> Boxes;
    std::unique_ptr<ObservedForm> Form;
};

// The list's entries, top to bottom.
inline QStringList ListEntries(const TForm1& form) {
    QStringList entries;
    for (int row = 0; row < form.ListBox1->count(); ++row) {
        entries << form.ListBox1->item(row)->text();
    }
    return entries;
}

// The lines of Memo1, its empty first line included.
inline QStringList MemoLines(const TForm1& form) {
    return form.Memo1->toPlainText().split('\n');
}

// The lines of Memo1 from `first` on.
inline QStringList MemoLinesFrom(const TForm1& form, qsizetype first) {
    return MemoLines(form).mid(first);
}

inline QStringList Lines(std::initializer_list<std::string> lines) {
    QStringList result;
    for (const std::string& line : lines) {
        result.push_back(QString::fromStdString(line));
    }
    return result;
}

inline void ClickRow(window::TListBox* list, int row, Qt::KeyboardModifiers modifiers = {}) {
    const QRect area = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, area.center());
}

// Runs `action` at the next pump of the window, that is inside a run when it
// is queued just before the run starts.
inline void AtNextPump(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

// What a message box showed, taken while it was open, and the state of the
// window that owns it at that moment.
struct SeenBox {
    QString Title;
    QString Text;
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons Buttons;
    QWidget* Parent = nullptr;
    Qt::WindowModality Modality = Qt::NonModal;
    QString LastLogLine;
    bool RunActive = false;
    bool ParentVisible = false;
};

// Watches for the next modal message box, notes what it shows and closes it
// with its OK button.
inline void CloseNextBox(SeenBox& seen) {
    auto* watch = new QTimer;
    watch->setInterval(10);
    QObject::connect(watch, &QTimer::timeout, [watch, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        watch->stop();
        watch->deleteLater();
        const auto* form = qobject_cast<const TForm1*>(box->parentWidget());
        seen = {box->windowTitle(),
                box->text(),
                box->icon(),
                box->standardButtons(),
                box->parentWidget(),
                box->windowModality(),
                form != nullptr ? MemoLines(*form).last() : QString(),
                form != nullptr && form->RunActive(),
                form != nullptr && form->isVisible()};
        box->button(QMessageBox::Ok)->click();
    });
    watch->start();
}

// The box was the system's error box with its one OK button, owned by
// `owner`.
inline void CheckErrorBoxOf(const SeenBox& seen, const QWidget* owner) {
    QCOMPARE(seen.Icon, QMessageBox::Critical);
    QCOMPARE(seen.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(seen.Parent, owner);
}

// Worked bitmap: 2 x 2, the file's first row blue and white, the second red
// and green; so the picture's top row is red and green.
inline std::vector<std::uint8_t> SmallBitmap() {
    BitmapLayout layout;
    layout.widthField = 2;
    layout.heightField = 2;
    layout.pixels = {{0, 0, 255}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}};
    return BuildBitmap(layout);
}

// A folder of its own holding SmallBitmap() under each of the names given,
// and a window whose program sits in that folder. A test class makes one in
// init() and drops it in cleanup(): the window goes before the folder.
struct WindowInFolder {
    explicit WindowInFolder(std::initializer_list<const char*> bitmaps)
        : window(Holding(folder, bitmaps)) {}

    TempFolder folder;
    WindowUnderTest window;

  private:
    static std::string Holding(const TempFolder& folder,
                               std::initializer_list<const char*> bitmaps) {
        for (const char* name : bitmaps) {
            folder.Write(name, SmallBitmap());
        }
        return folder.Path().string();
    }
};

inline std::string Separator() {
    return std::string(54, '-');
}

// The line of a header file that holds the date and time of its creation.
inline std::string CreatedLineOf(const std::string& file) {
    const std::string text = ReadFile(file);
    const std::size_t start = text.find("\r\n") + 2;
    return text.substr(start, text.find("\r\n", start) - start);
}

// The whole header file for SmallBitmap(), converted alone; the creation line
// is taken from the file, since it holds the current date and time.
inline std::string ExpectedSmallHeader(const std::string& file, const std::string& name,
                                       bool color) {
    std::string text =
        "/* HEADERFILE CONTAINING 1 BITMAPS */\r\n" + CreatedLineOf(file) + "\r\n \r\n";
    text += color ? "const PROGMEM byte bitmaps[][12] = {\r\n"
                  : "const PROGMEM byte bitmaps[][4] = {\r\n";
    text += "/* BITMAP \"" + name + "\" */\r\n/* SIZE : X=2 Y=2 PIXEL */\r\n";
    text += color ? "/* FORMAT = RGB888 Color */\r\n" : "/* FORMAT = Monochrome */\r\n";
    text += "{\r\n";
    text += color ? "0xFF,0x00,0x00,0x00,0xFF,0x00,0x00,0x00,0xFF,0xFF,0xFF,0xFF\r\n"
                  : "0x36,0xB6,0x12,0xFF\r\n";
    text += "} };\r\n";
    return text;
}

}  // namespace kestrin::testing
