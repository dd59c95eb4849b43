/*
 * Builds the converter's main window and drives it. The constructor picks a folder, starts looking
 * for bitmaps in it before any control exists, then fills the list from that search. User actions
 * on the list and buttons, and the filling itself, go through Handle, which turns exceptions into
 * a message box, writes the queued log and carries out a close that had to wait. Log text gathers
 * in queuedLog_ and reaches Memo1 in batches: before events are pumped, before a box opens and
 * when a handler ends. Pumping can re-enter the window, so runActive_, searching_ and
 * selectingByProgram_ tell handlers what is already under way.
 */
#include "KestrinMediaUnit1.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextCursor>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "application_title.h"
#include "bitmap_search.h"
#include "platform/io_error.h"
#include "platform/output_naming.h"
#include "program_folder.h"
#include "run/conversion_run.h"

// Resources of a static library must be registered by name, and only from
// the global namespace.
static void InitWindowResources() {
    Q_INIT_RESOURCE(window_resources);
}

namespace kestrin::window {

// Collects what the window needs to know about the running process. The home folder stands in when
// the system names no pictures folder or names one that is not a directory. On Linux the
// executable's path is the target of /proc/self/exe; if that link cannot be read, and on other
// systems, Qt is asked instead. The remaining members keep their defaults.
WindowEnvironment WindowEnvironment::ForThisProcess() {
    WindowEnvironment environment;
    QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (pictures.isEmpty() || !QFileInfo(pictures).isDir()) {
        pictures = QDir::homePath();
    }
    environment.PicturesFolder = QDir::toNativeSeparators(QDir::cleanPath(pictures)).toStdString();
#ifdef __linux__
    // With an error code passed in, read_symlink reports a failure here instead of throwing, so
    // the Qt fallback below is reached.
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
    if (!failure) {
        environment.ExecutablePath = self.string();
        return environment;
    }
#endif
    environment.ExecutablePath =
        QDir::toNativeSeparators(QCoreApplication::applicationFilePath()).toStdString();
    return environment;
}

}  // namespace kestrin::window

namespace {

using kestrin::window::TListBox;
using kestrin::window::TRadioGroup;

constexpr int kClientWidth = 658;
constexpr int kClientHeight = 539;
constexpr int kStatusBarHeight = 19;
constexpr int kListItemHeight = 13;

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QFont WindowFont() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Tahoma"))
                     ? QFont(QStringLiteral("Tahoma"))
                     : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(8);
    return font;
}

class FixedHeightItems : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps the width the base class computes and replaces only the height, so a row is 13 pixels
    // tall whatever the font asks for.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(kListItemHeight);
        return size;
    }
};

QLabel* MakeLabel(const char* text, int left, int top, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    // Plain text keeps Qt from reading anything in the caption as markup. The label is in no
    // layout, so adjustSize below has to give it the size of its text.
    label->setTextFormat(Qt::PlainText);
    label->move(left, top);
    label->adjustSize();
    return label;
}

// Right to left only where the system's locale writes that way.
QLineEdit* MakeEdit(const QString& text, const QRect& geometry, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setGeometry(geometry);
    edit->setLayoutDirection(QLocale().textDirection());
    return edit;
}

// The local paths of a drag, empty when any of its entries is not a local file.
std::vector<std::string> LocalPaths(const QMimeData& dragged) {
    std::vector<std::string> paths;
    if (!dragged.hasUrls()) {
        return paths;
    }
    for (const QUrl& url : dragged.urls()) {
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) {
            return {};
        }
        paths.push_back(QDir::toNativeSeparators(url.toLocalFile()).toStdString());
    }
    return paths;
}

bool IsEnterKey(const QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    // The cast holds only because the type was checked above. Key_Return is the main key,
    // Key_Enter the one on the keypad.
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Appends without a temporary string when all bytes are below 0x80, where Latin-1 and UTF-8 agree.
// Other text has to be decoded: "ö" is the two bytes C3 B6, which the Latin-1 path would turn into
// two characters.
void AppendUtf8(QString& text, std::string_view utf8) {
    const bool ascii = std::all_of(utf8.begin(), utf8.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) {
        text += QLatin1StringView(utf8.data(), static_cast<qsizetype>(utf8.size()));
    } else {
        text += QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
}

template <typename Number>
void AppendNumber(QString& text, Number number) {
    // Room for any 64-bit integer: the largest unsigned one has 20 digits, the smallest signed one
    // 19 and a sign. to_chars writes no terminator, so the length comes from the end pointer.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text += QLatin1StringView(digits, end - digits);
}

QPushButton* MakeButton(const char* text, const QRect& geometry, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(geometry);
    // No button answers Enter by being a default button; eventFilter clicks the focused one
    // instead.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

}  // namespace

// pump_ and applicationTitle_ are built from environment_, not from the parameter, which has been
// moved from by then. Members are initialised in the order of their declaration, so environment_
// must stay declared ahead of both.
TForm1::TForm1(kestrin::window::WindowEnvironment environment, QWidget* parent)
    : QWidget(parent),
      environment_(std::move(environment)),
      pump_(environment_.Pump),
      applicationTitle_(kestrin::window::ApplicationTitle(environment_.ExecutablePath)) {
    std::vector<std::string> openedFiles;
    if (!environment_.OpenPath.empty()) {
        const kestrin::window::OpenedPath opened =
            kestrin::window::OpenedPathOf(environment_.OpenPath);
        // Has to be set before StartEarlySearch: FolderToSearch prefers openedDir_, and a search
        // begun in another folder would be dropped by FormCreate and started again.
        openedDir_ = opened.Dir;
        if (!opened.File.empty()) {
            openedFiles.push_back(opened.File);
        }
    }
    StartEarlySearch();

    InitWindowResources();
    // The first callback puts the queued lines into Memo1 before events are handled. The second
    // estimates what that will cost from the last measured cost per line: at 2 microseconds a
    // line, 500 queued lines give 1 millisecond.
    pump_.SetBeforeEvents([this] { WriteQueuedLog(); },
                          [this] {
                              return logCostPerLine_ *
                                     static_cast<std::chrono::steady_clock::rep>(queuedLines_);
                          });
    setWindowTitle(QStringLiteral("Kestrin Media Converter V3.2"));
    setWindowIcon(QIcon(QStringLiteral(":/kestrin/kestrin-media-converter.png")));
    setFont(WindowFont());
    QPalette colours = palette();
    // Gives the window the colour of button faces; the window fills itself with it because of
    // setAutoFillBackground below.
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);
    setAutoFillBackground(true);
    resize(kClientWidth, kClientHeight);

    setObjectName(QStringLiteral("Form1"));
    CreateControls();
    NameControls();
    ArrangeTabOrder();
    QuitBtn->setFocus();

    setAcceptDrops(true);
    // Fields that take text drops would take a dropped file's name as text.
    for (QWidget* field :
         {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2), Memo1->viewport(),
          static_cast<QWidget*>(QuitBtn), static_cast<QWidget*>(ConvBtn)}) {
        // For Memo1 the filter sits on the viewport, since a scroll area receives its mouse and
        // drag events there. The two buttons are in the list for their Enter key, not for drops.
        field->installEventFilter(this);
    }

    // Runs after the controls exist, since it writes to them. SelectOpenedFiles comes next because
    // it looks for the opened file among the rows FormCreate has listed.
    Handle(&TForm1::FormCreate);
    SelectOpenedFiles(openedFiles);
}

TForm1::~TForm1() = default;

// Creates the controls at fixed pixel positions. Each has the window or another control as its
// parent, so Qt deletes it along with the window. The click and selection signals call their
// handlers through Handle, never directly, so that no handler's exception escapes into Qt's event
// loop.
void TForm1::CreateControls() {
    Label1 = MakeLabel("Input File:", 24, 32, this);
    Label2 = MakeLabel("Output File:", 24, 234, this);
    Label3 =
        MakeLabel("found files in directory :      (select one or multiple files for convertion)",
                  24, 51, this);
    Label4 = MakeLabel("Kestrin Converter - Converts 24bit/px bitmaps in header or binary format",
                       24, 5, this);

    QuitBtn = MakeButton("Quit", QRect(552, 245, 89, 33), this);
    connect(QuitBtn, &QPushButton::clicked, this, [this] { Handle(&TForm1::QuitBtnClick); });

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(24, 284, 617, 205);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setTabChangesFocus(true);
    // The log is appended by the program; undo would take its lines back.
    Memo1->setUndoRedoEnabled(false);

    Edit1 = MakeEdit(QString(), QRect(96, 24, 415, 21), this);

    ListBox1 = new TListBox(this);
    ListBox1->setGeometry(24, 70, 487, 147);
    ListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the list measure one row and use that size for the others, which holds because the
    // delegate below gives every row the same height.
    ListBox1->setUniformItemSizes(true);
    ListBox1->setItemDelegate(new FixedHeightItems(ListBox1));
    connect(ListBox1, &TListBox::itemSelectionChanged, this, [this] {
        // Selection changes made by the program itself are passed over here; otherwise
        // ListBox1Click would overwrite the status and Edit1 while a list is being filled or
        // cleared.
        if (!selectingByProgram_) {
            Handle(&TForm1::ListBox1Click);
        }
    });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setFont(QApplication::font("QStatusBar"));
    StatusBar1->setSizeGripEnabled(true);
    StatusBar1->setFixedHeight(kStatusBarHeight);
    // Opaque, so that in a window shrunk over the other controls the status
    // text does not mix with theirs.
    StatusBar1->setAutoFillBackground(true);
    statusPanel_ = new QLabel(StatusBar1);
    statusPanel_->setTextFormat(Qt::PlainText);
    StatusBar1->addWidget(statusPanel_, 1);
    // Only the status bar follows the window's edges; every other control
    // keeps its designed place.
    auto* docking = new QVBoxLayout(this);
    docking->setContentsMargins(0, 0, 0, 0);
    docking->setSpacing(0);
    docking->addStretch(1);
    docking->addWidget(StatusBar1);
    // The layout moves the bar only once it is activated; until then this puts it at the bottom of
    // the designed window, with its top at 539 - 19 = 520.
    StatusBar1->setGeometry(0, kClientHeight - kStatusBarHeight, kClientWidth, kStatusBarHeight);

    Edit2 = MakeEdit(QStringLiteral("Edit2"), QRect(96, 231, 415, 21), this);

    ConvBtn = MakeButton("Convert", QRect(552, 196, 89, 43), this);
    connect(ConvBtn, &QPushButton::clicked, this, [this] { Handle(&TForm1::ConvBtnClick); });

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(24, 495, 617, 17);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    // The captions of both groups are more than labels: FormCreate compares them as text and
    // ConvBtnClick passes them to the run, so changing one here means changing those uses too.
    OutputColorRG = new TRadioGroup(QStringLiteral("Output Color"),
                                    {QStringLiteral("Color"), QStringLiteral("Mono")}, 0, this);
    OutputColorRG->setGeometry(537, 105, 104, 75);
    OutputType = new TRadioGroup(QStringLiteral("Output Type"),
                                 {QStringLiteral("Binary"), QStringLiteral("Header")}, 1, this);
    OutputType->setGeometry(537, 24, 106, 75);
}

void TForm1::NameControls() {
    // The designer's names, so that a control can be found by its name.
    const std::vector<std::pair<QWidget*, const char*>> names = {
        {QuitBtn, "QuitBtn"},
        {Memo1, "Memo1"},
        {Edit1, "Edit1"},
        {ListBox1, "ListBox1"},
        {StatusBar1, "StatusBar1"},
        {Edit2, "Edit2"},
        {Label1, "Label1"},
        {Label2, "Label2"},
        {Label3, "Label3"},
        {ConvBtn, "ConvBtn"},
        {Label4, "Label4"},
        {ProgressBar1, "ProgressBar1"},
        {OutputColorRG, "OutputColorRG"},
        {OutputType, "OutputType"},
    };
    for (const auto& [control, name] : names) {
        control->setObjectName(QString::fromLatin1(name));
    }
}

void TForm1::ArrangeTabOrder() {
    const std::vector<QWidget*> order = {
        QuitBtn,
        Memo1,
        Edit1,
        ListBox1,
        Edit2,
        ConvBtn,
        OutputColorRG->Button(0),
        OutputColorRG->Button(1),
        OutputType->Button(0),
        OutputType->Button(1),
    };
    for (std::size_t i = 1; i < order.size(); ++i) {
        // Each call places one control right after its predecessor, so the pairs must be linked
        // from front to back for the whole chain to hold.
        setTabOrder(order[i - 1], order[i]);
    }
    for (QWidget* passive :
         {static_cast<QWidget*>(ProgressBar1), static_cast<QWidget*>(StatusBar1),
          static_cast<QWidget*>(OutputColorRG), static_cast<QWidget*>(OutputType)}) {
        // Keeps the groups themselves out of the tab order; their radio buttons, listed above,
        // take the focus.
        passive->setFocusPolicy(Qt::NoFocus);
    }
}

// Runs one handler and does what must follow it, whether it returned or threw. An IoError has its
// own clause because its text comes from Message() rather than what(). An exception thrown not
// derived from either type passes through.
void TForm1::Handle(void (TForm1::*handler)()) {
    try {
        (this->*handler)();
    } catch (const kestrin::IoError& error) {
        ShowApplicationError(error.Message());
    } catch (const std::exception& error) {
        ShowApplicationError(error.what());
    }
    // What a handler logged is in Memo1 when it returns: at the end of
    // FormCreate and of every run.
    WriteQueuedLog();
    // Carries out a close that closeEvent put off. ConvBtnClick has cleared runActive_ by the time
    // it returns here, even after an exception. A handler started by an event inside a run also
    // ends here, but finds runActive_ still set and leaves the request for the run's own Handle.
    // The request is cleared first, so it is carried out once.
    if (closeRequested_ && !runActive_) {
        closeRequested_ = false;
        close();
    }
}

// Writes the log first, so that the lines leading up to the error can be read behind the open box.
// Unlike ShowError, it passes the text through WithFullStop and uses the application's title as
// caption.
void TForm1::ShowApplicationError(const std::string& message) {
    WriteQueuedLog();
    environment_.ShowBox(this, kestrin::WithFullStop(message), applicationTitle_);
}

// Chooses the folder in order of preference: one the user opened, then the pictures folder if the
// program sits in an installed program folder, then the program's own folder. The second value of
// the result decides whether FormCreate logs the folder.
TForm1::SearchFolder TForm1::FolderToSearch() const {
    using namespace kestrin::window;
    if (openedDir_) {
        return {*openedDir_, true};
    }
    const ProgramFolder own = ProgramFolderOf(environment_.ExecutablePath);
    if (!environment_.PicturesFolder.empty() && IsInstalledProgramDir(own.Dir)) {
        std::string pictures = environment_.PicturesFolder;
        // File paths are later made by adding a separator and a name, so trailing separators are
        // cut off: "/home/me/" becomes "/home/me". A path of separators alone ends up empty, and
        // "/" with "a.bmp" still gives "/a.bmp".
        while (!pictures.empty() && kestrin::LastSeparator(pictures) == pictures.size() - 1) {
            pictures.pop_back();
        }
        return {pictures, true};
    }
    return {own.Dir, own.FromExecutablePath};
}

// Remembers the folder along with the search, so that SearchBitmaps can tell whether the result is
// for the folder it is asked about.
void TForm1::StartEarlySearch() {
    earlySearchFolder_ = kestrin::window::FolderPath(FolderToSearch().Dir);
    earlySearch_ = std::make_unique<kestrin::window::BitmapSearch>(earlySearchFolder_, true);
}

// Gives out the early search at most once and only for its own folder. The move empties
// earlySearch_ in either case: a search for another folder is destroyed on return, and a later
// call for the same folder searches afresh, so files added since then are found.
std::unique_ptr<kestrin::window::BitmapSearch> TForm1::SearchBitmaps(const std::string& folder) {
    std::unique_ptr<kestrin::window::BitmapSearch> early = std::move(earlySearch_);
    if (early && folder == earlySearchFolder_) {
        return early;
    }
    return std::make_unique<kestrin::window::BitmapSearch>(folder, true);
}

// Shows the folder of dropped paths and selects the files among them. The list must not be empty,
// because front() is read at once, and its entries must share one folder, because only the first
// one's is opened. dropEvent calls this only after AcceptsDrop has checked both.
void TForm1::OpenPaths(const std::vector<std::string>& paths) {
    const kestrin::window::OpenedPath first = kestrin::window::OpenedPathOf(paths.front());
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        kestrin::window::OpenedPath opened = kestrin::window::OpenedPathOf(path);
        if (!opened.File.empty()) {
            files.push_back(std::move(opened.File));
        }
    }
    openedDir_ = first.Dir;

    // FormCreate pumps events before it returns; while this is set, AcceptsDrop refuses a further
    // drop that would start a second search inside this one.
    searching_ = true;
    selectingByProgram_ = true;
    ListBox1->Clear();
    selectingByProgram_ = false;
    // FormCreate sets the count only when it finds a bitmap. In an empty folder the count of the
    // old selection would otherwise remain and be used by Convert.
    selectedCount_ = 0;
    Handle(&TForm1::FormCreate);
    SelectOpenedFiles(files);
    searching_ = false;
}

// Selects the listed rows whose full path equals one of the given files. If none is listed, the
// first file's path goes into Edit1, where ConvBtnClick picks it up because nothing is selected.
void TForm1::SelectOpenedFiles(const std::vector<std::string>& files) {
    if (files.empty()) {
        return;
    }
    if (ListBox1->count() == 0) {
        // Nothing listed, so nothing to select; a Convert still tries the
        // file and says what is wrong with it.
        Edit1->setText(Text(files.front()));
        return;
    }
    selectingByProgram_ = true;
    ListBox1->clearSelection();
    // Goes from the bottom up so that the topmost match is made current last and stays the current
    // row. The Select flag adds to the selection, so the matches made before it are kept.
    for (int row = ListBox1->count() - 1; row >= 0; --row) {
        if (std::find(files.begin(), files.end(), ListBox1->Path(row)) != files.end()) {
            ListBox1->SetSelected(row, true);
            ListBox1->SetCurrentRow(row, QItemSelectionModel::Select);
        }
    }
    selectingByProgram_ = false;
    // The signal was held back while the rows were being selected, so the handler is called once
    // here to bring selectedFiles_, the count, Edit1 and the status up to date.
    ListBox1Click();
    if (selectedCount_ == 0) {
        Edit1->setText(Text(files.front()));
    }
}

bool TForm1::AcceptsDrop(const QMimeData& dropped) const {
    if (runActive_ || searching_) {
        return false;
    }
    const std::vector<std::string> paths = LocalPaths(dropped);
    if (paths.empty()) {
        return false;
    }
    // One folder, or files that all lie in one folder.
    const kestrin::window::OpenedPath first = kestrin::window::OpenedPathOf(paths.front());
    // An empty File means the path is a folder. It is taken only alone: a folder dropped together
    // with a file, or two folders, are refused.
    if (first.File.empty()) {
        return paths.size() == 1;
    }
    return std::all_of(paths.begin(), paths.end(), [&first](const std::string& path) {
        const kestrin::window::OpenedPath opened = kestrin::window::OpenedPathOf(path);
        return !opened.File.empty() && opened.Dir == first.Dir;
    });
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (AcceptsDrop(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Asks again on every move, since a run may start or end while the drag is over the window.
void TForm1::dragMoveEvent(QDragMoveEvent* event) {
    if (AcceptsDrop(*event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

// Checks once more at the drop itself, because the state may have changed since the last move.
// LocalPaths copies the paths out of the event, so OpenPaths does not depend on the drag's data
// while it pumps events.
void TForm1::dropEvent(QDropEvent* event) {
    if (!AcceptsDrop(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    OpenPaths(LocalPaths(*event->mimeData()));
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    // Enter and Return click the focused button, as on the desktop the
    // window's design comes from; neither button is a default button.
    if (auto* button = qobject_cast<QPushButton*>(watched); button != nullptr) {
        if (IsEnterKey(event)) {
            button->click();
            return true;
        }
        return false;
    }
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Enter and move events derive from QDropEvent, so this one cast serves all three
            // cases.
            auto* drag = static_cast<QDropEvent*>(event);
            if (LocalPaths(*drag->mimeData()).empty()) {
                return false;  // text, for the field itself
            }
            if (event->type() == QEvent::DragEnter) {
                dragEnterEvent(static_cast<QDragEnterEvent*>(event));
            } else if (event->type() == QEvent::DragMove) {
                dragMoveEvent(static_cast<QDragMoveEvent*>(event));
            } else {
                dropEvent(drag);
            }
            // Handled even when the window refused the drag; passing it on would let the field
            // insert the file's name as text.
            return true;
        }
        default:
            return false;
    }
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Styles draw the focus frame only once a key has moved the focus; the
    // window shows it from the start. Showing a window resets the mark.
    setAttribute(Qt::WA_KeyboardFocusChange);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // A run cannot be left half done: the close waits for its end.
    if (runActive_) {
        closeRequested_ = true;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::QuitBtnClick() {
    close();
}

// Fills the window for the folder FolderToSearch names: log, list, Edit1, Edit2 and status. It
// runs once from the constructor and again for each accepted drop, so it must replace what an
// earlier folder left behind.
void TForm1::FormCreate() {
    using namespace kestrin::window;

    const SearchFolder folder = FolderToSearch();
    programDir_ = folder.Dir;
    if (folder.Logged) {
        AppendLog("Directory : " + programDir_);
    }
    Edit1->setText(Text(programDir_));
    ChangeDirectory(programDir_);

    const std::unique_ptr<BitmapSearch> search = SearchBitmaps(FolderPath(programDir_));
    // The search has to be finished before its names and sizes are read. The two lists run in
    // parallel: sizes[i] belongs to names[i].
    search->Finish();
    const std::vector<std::string>& names = search->Names();
    const std::vector<std::uint64_t>& sizes = search->Sizes();
    // Straight into the queue, reserved at once: with thousands of entries,
    // every temporary string and every regrowth shows in the time to the
    // first paint.
    constexpr std::size_t kLineBesideName = 48;
    auto logLength = static_cast<std::size_t>(queuedLog_.size());
    for (const std::string& name : names) {
        // Entry 12 with 1234 bytes needs 1 + 2 + 3 + 10 + 4 + 8 = 28 characters beside its name,
        // line break included, so 48 leaves room to spare. Only capacity is at stake; a longer
        // line would still be appended whole.
        logLength += name.size() + kLineBesideName;
    }
    queuedLog_.reserve(static_cast<qsizetype>(logLength));
    const QString sizeLabel = QString::fromUtf8(" ( Grösse=");
    std::int32_t found = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // On the first entry only, writes the heading above it and puts the first file into Edit1.
        // AppendLog adds to the same queue, so the heading keeps its place before the entries.
        if (found == 0) {
            AppendLog(".bmp files found :");
            Edit1->setText(Text(programDir_ + kPathSeparator + names[i]));
        }
        ++found;
        queuedLog_ += QLatin1Char('\n');
        AppendNumber(queuedLog_, found);
        queuedLog_ += QLatin1StringView(" : ");
        AppendUtf8(queuedLog_, names[i]);
        queuedLog_ += sizeLabel;
        AppendNumber(queuedLog_, sizes[i]);
        queuedLog_ += QLatin1StringView(" Bytes )");
        // These lines bypass AppendLog, so they are counted here. WriteQueuedLog writes nothing
        // while the count is zero and divides by it when measuring.
        ++queuedLines_;
        // Matches the first row, which is selected below without ListBox1Click running.
        selectedCount_ = 1;
    }
    // Hands the names over only after the loop has read them; names may refer to that same list,
    // so nothing below uses it.
    ListBox1->SetEntries(programDir_ + kPathSeparator, search->TakeNames());

    if (found == 0) {
        AppendLog("no BMP files found in directory...");
        SetStatus("no files found");
        // Takes out the folder set above. With no selection, ConvBtnClick would otherwise treat
        // the folder's path as a file to convert.
        Edit1->clear();
    } else {
        // Without the flag, ListBox1Click would run; the selection is already accounted for by
        // selectedCount_ and Edit1.
        selectingByProgram_ = true;
        ListBox1->SetCurrentRow(0, QItemSelectionModel::SelectCurrent);
        selectingByProgram_ = false;
        SetStatus("Ready. " + std::to_string(found) + " files found.");
    }
    Edit2->setText(Text(programDir_ + kPathSeparator + "Media.pic"));

    AppendLog(OutputColorRG->SelectedCaption() == QStringLiteral("Color")
                  ? "Output:Color selected."
                  : "Output:Monochrome selected.");
    AppendLog(OutputType->SelectedCaption() == QStringLiteral("Header")
                  ? "Outputtype:Header selected."
                  : "Outputtype:Binary selected.");
    AppendLog(std::string(111, '-'));
    PumpMessages();
}

// Copies the selected paths into the front of selectedFiles_, reusing its slots and never
// shrinking it, so only the first selectedCount_ entries are current. After three files and then
// one, the vector still holds three paths, of which just the first counts.
void TForm1::ListBox1Click() {
    std::size_t selected = 0;
    for (const int row : ListBox1->SelectedRows()) {
        std::string path = ListBox1->Path(row);
        if (selected < selectedFiles_.size()) {
            selectedFiles_[selected] = std::move(path);
        } else {
            selectedFiles_.push_back(std::move(path));
        }
        ++selected;
    }
    // With nothing selected Edit1 keeps its text, and Convert then takes the path it shows.
    if (selected == 1) {
        Edit1->setText(Text(selectedFiles_[0]));
    } else if (selected > 1) {
        Edit1->setText(QStringLiteral("(multiple)"));
    }
    selectedCount_ = static_cast<std::int32_t>(selected);
    SetStatus("Ready. " + std::to_string(selected) + " files selected.");
}

void TForm1::ConvBtnClick() {
    // One run at a time. A click that arrives while a run pumps the window's
    // messages is ignored; the button itself stays as it is.
    if (runActive_) {
        return;
    }
    runActive_ = true;
    // Clears the flag however the function is left. If an exception left it set, every later click
    // would be ignored and the window could not be closed.
    struct RunEnd {
        bool& active;
        ~RunEnd() { active = false; }
    } runEnd{runActive_};

    // The run gets copies: the selection, Edit1 and the radio groups may all
    // change while it pumps messages, and such a change is for the next run.
    // With nothing selected, a path in Edit1 is converted as with one entry
    // selected: what the field shows is what Convert takes.
    const std::string edit1 = Edit1->text().toStdString();
    const std::int32_t count = selectedCount_ == 0 && !edit1.empty() ? 1 : selectedCount_;
    // The count can exceed the stored paths: FormCreate sets it to 1 without filling
    // selectedFiles_, and a typed path counts as 1 too. With an empty vector, min(1, 0) copies
    // nothing and the path travels in edit1 alone.
    const std::size_t taken =
        std::min(static_cast<std::size_t>(std::max(count, 0)), selectedFiles_.size());
    const std::vector<std::string> files(selectedFiles_.begin(),
                                         selectedFiles_.begin() + static_cast<long>(taken));
    const std::string outputType = OutputType->SelectedCaption().toStdString();
    const std::string outputColor = OutputColorRG->SelectedCaption().toStdString();

    kestrin::RunConversion(count, files, edit1, outputType, outputColor, *this, outputPath_);
}

// Only queues the text; Memo1 shows it at the next WriteQueuedLog. The line break goes before the
// text, not after it, which is why the log begins with an empty line.
void TForm1::AppendLog(const std::string& text) {
    queuedLog_ += QLatin1Char('\n');
    AppendUtf8(queuedLog_, text);
    ++queuedLines_;
}

void TForm1::WriteQueuedLog() {
    if (queuedLines_ == 0) {
        return;
    }
    const auto started = std::chrono::steady_clock::now();
    // One edit of one text. A paragraph of the document costs far more than
    // a line (it is created, and laid out anew whenever the width changes),
    // so the lines go kLogLinesPerParagraph to a paragraph, separated inside
    // it by line separators: the same line breaks on screen, in the text and
    // on the clipboard.
    for (QChar& character : queuedLog_) {
        if (character != QLatin1Char('\n')) {
            continue;
        }
        // The count carries over between calls, because a new batch continues the last paragraph.
        // With a limit of 3 and a count of 1, the next two breaks become line separators and raise
        // it to 3; the one after that starts a paragraph and sets it back to 1.
        if (linesInLastParagraph_ == kLogLinesPerParagraph) {
            character = QChar::ParagraphSeparator;
            linesInLastParagraph_ = 0;
        } else {
            character = QChar::LineSeparator;
        }
        ++linesInLastParagraph_;
    }
    // A cursor of its own inserts at the end of the document, wherever the user has placed the
    // visible one. That one is moved to the end afterwards, so the view follows the log and a
    // selection in it is lost.
    QTextCursor end(Memo1->document());
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    end.insertText(queuedLog_);
    end.endEditBlock();
    Memo1->setTextCursor(end);
    Memo1->ensureCursorVisible();
    // A small batch is mostly fixed cost and says little about the next one.
    constexpr std::size_t kMeasuredBatch = 64;
    // Smaller batches leave the earlier estimate in place. It is the figure the constructor's
    // second callback multiplies by the number of queued lines.
    if (queuedLines_ >= kMeasuredBatch) {
        logCostPerLine_ = (std::chrono::steady_clock::now() - started) /
                          static_cast<std::chrono::steady_clock::rep>(queuedLines_);
    }
    queuedLog_.clear();
    queuedLines_ = 0;
}

void TForm1::SetStatus(const std::string& text) {
    statusPanel_->setText(Text(text));
}

QString TForm1::StatusText() const {
    return statusPanel_->text();
}

void TForm1::SetProgress(int percent) {
    ProgressBar1->setValue(percent);
}

// The queued lines go into Memo1 before the box opens, so that the log is up to date while it
// waits for an answer.
void TForm1::ShowError(const std::string& text, const std::string& caption) {
    WriteQueuedLog();
    environment_.ShowBox(this, text, caption);
}

void TForm1::ShowOutputPath(const std::string& path) {
    Edit2->setText(Text(path));
}

// Handlers of this window can run inside this call. Whoever calls it must have set its flags
// beforehand and must not expect the selection or the fields to be unchanged afterwards.
void TForm1::PumpMessages() {
    pump_.Pump();
}
