#pragma once

#include <QWidget>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bitmap_search.h"
#include "error_box.h"
#include "list_box.h"
#include "message_pump.h"
#include "radio_group.h"
#include "state/run_feedback.h"

class QCloseEvent;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMimeData;
class QShowEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace kestrin::window {

// What the window takes from its surroundings. The program gives its own; a
// test gives a folder of its choosing, a box that does not block, and a pump
// that acts at every call.
struct WindowEnvironment {
    // The executable's full path: its folder is the one searched for bitmaps,
    // unless the program is installed.
    std::string ExecutablePath;
    ErrorBoxPresenter ShowBox = ShowCriticalBox;
    PumpTiming Pump;
    // The folder an installed program searches: the user's pictures folder.
    std::string PicturesFolder = {};
    // A folder to search, or a file to search the folder of and select; empty
    // for the default folder.
    std::string OpenPath = {};

    // The running program's own environment; needs the QApplication.
    static WindowEnvironment ForThisProcess();
};

}  // namespace kestrin::window

// The main window. It is also the feedback of the runs it starts.
class TForm1 : public QWidget, public kestrin::RunFeedback {
    Q_OBJECT

  public:
    explicit TForm1(kestrin::window::WindowEnvironment environment, QWidget* parent = nullptr);
    ~TForm1() override;

    QPushButton* QuitBtn;
    QPlainTextEdit* Memo1;
    QLineEdit* Edit1;
    kestrin::window::TListBox* ListBox1;
    QStatusBar* StatusBar1;
    QLineEdit* Edit2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* ConvBtn;
    QLabel* Label4;
    QProgressBar* ProgressBar1;
    kestrin::window::TRadioGroup* OutputColorRG;
    kestrin::window::TRadioGroup* OutputType;

    void QuitBtnClick();
    void FormCreate();
    void ListBox1Click();
    void ConvBtnClick();

    void AppendLog(const std::string& text) override;
    void SetStatus(const std::string& text) override;
    void SetProgress(int percent) override;
    void ShowError(const std::string& text, const std::string& caption) override;
    void ShowOutputPath(const std::string& path) override;
    void PumpMessages() override;

    const std::string& ProgramDir() const { return programDir_; }
    // Grows with the largest selection; entries from SelectedCount() on are
    // left over from earlier selections.
    const std::vector<std::string>& SelectedFiles() const { return selectedFiles_; }
    std::int32_t SelectedCount() const { return selectedCount_; }
    const std::string& OutputPath() const { return outputPath_; }
    // The text of the status bar's one panel.
    QString StatusText() const;
    const std::string& ApplicationTitle() const { return applicationTitle_; }
    bool RunActive() const { return runActive_; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // A dropped folder is searched, or the folder of dropped files, which are
    // then selected: what the command line's path does at start-up.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void NameControls();
    void ArrangeTabOrder();
    // Runs an event handler the way the application runs every handler: an
    // error that leaves it is shown in the error box, and a close that waited
    // for a run is carried out once no run is left.
    void Handle(void (TForm1::*handler)());
    void ShowApplicationError(const std::string& message);
    // Adds the queued log lines to Memo1 in one edit.
    void WriteQueuedLog();
    // The folder FormCreate searches and whether its path is logged.
    struct SearchFolder {
        std::string Dir;
        bool Logged = false;
    };
    SearchFolder FolderToSearch() const;
    // A folder of thousands of bitmaps takes longer to list than the window
    // takes to build, so the first listing starts before the controls are
    // made and FormCreate takes it over when it is of the folder it searches.
    void StartEarlySearch();
    std::unique_ptr<kestrin::window::BitmapSearch> SearchBitmaps(const std::string& folder);
    // Searches anew: the folder of `paths` (a folder, or files in one
    // folder), selecting the files among the entries found.
    void OpenPaths(const std::vector<std::string>& paths);
    void SelectOpenedFiles(const std::vector<std::string>& files);
    bool AcceptsDrop(const QMimeData& dropped) const;

    kestrin::window::WindowEnvironment environment_;
    kestrin::window::MessagePump pump_;
    std::string applicationTitle_;
    QLabel* statusPanel_ = nullptr;

    std::string programDir_;
    std::vector<std::string> selectedFiles_;
    std::int32_t selectedCount_ = 0;
    std::string outputPath_;
    // Log lines not yet in Memo1. Adding lines one by one lays the text out
    // and moves the scroll bar each time; queued, they go in at the next
    // pump, box, end of a run or end of FormCreate, before anyone sees Memo1.
    // Each line follows a line feed, which becomes its separator in Memo1.
    QString queuedLog_;
    std::size_t queuedLines_ = 0;
    // What adding one queued line to Memo1 took in the last large batch; the
    // pump counts the queue's cost toward its interval.
    std::chrono::steady_clock::duration logCostPerLine_{};
    // Memo1 keeps its lines in paragraphs of this many; the last one has
    // linesInLastParagraph_ of them (its first, empty line not counted).
    static constexpr int kLogLinesPerParagraph = 32;
    int linesInLastParagraph_ = 0;

    bool runActive_ = false;
    bool closeRequested_ = false;
    bool selectingByProgram_ = false;
    bool searching_ = false;
    // The folder named on the command line or dropped last, if any.
    std::optional<std::string> openedDir_;
    std::string earlySearchFolder_;
    std::unique_ptr<kestrin::window::BitmapSearch> earlySearch_;
};
