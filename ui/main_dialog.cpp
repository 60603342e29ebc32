#include "ui/main_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "collections/dat_tally.h"
#include "common/report_writer.h"
#include "listing/analysis_pool.h"
#include "listing/dat_refill.h"
#include "listing/dropped_files.h"
#include "ui/subfolders_check_box.h"
#include "listing/tree_walk.h"
#include "listing/scan_worker.h"
#include "ui/about_dialog.h"
#include "ui/column_menu.h"
#include "ui/dat_session.h"
#include "ui/dats_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/list_commands.h"
#include "ui/list_status_bar.h"
#include "ui/missing_games_dialog.h"
#include "ui/path_text.h"
#include "ui/queued_row_sink.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/row_filter_model.h"
#include "ui/version_info.h"

namespace tavrel {

namespace {

bool IsEnter(const QKeyEvent* key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

// The popup menu's first items: text and command id. Nothing carries them
// out, so they are shown disabled.
struct MenuItem {
    const char* text;
    int command;
};
constexpr MenuItem kContextMenuItems[] = {
    {QT_TRANSLATE_NOOP("tavrel::MainDialog", "Rename (Japanese)"), 32773},
    {QT_TRANSLATE_NOOP("tavrel::MainDialog", "Rename (English)"), 32774},
    {QT_TRANSLATE_NOOP("tavrel::MainDialog", "Split"), 32771},
    {QT_TRANSLATE_NOOP("tavrel::MainDialog", "Join"), 32772},
};

}  // namespace

// The result list as navigation reads it on the window's own thread.
class MainDialog::ListSink : public RowSink {
public:
    ListSink(ResultListModel* model, ResultListView* view, RowFilterModel* shown)
        : model_(model), view_(view), shown_(shown) {}
    void DeleteAllRows() override { model_->DeleteAllRows(); }
    void AppendRow(const RowView& row) override {
        std::vector<StoredRow> rows;
        rows.push_back(StoredRow::From(row));
        model_->AppendRows(std::move(rows));
    }
    std::string CellText(int row, int column) const override { return std::string(model_->CellBytes(row, column)); }
    int FirstSelectedRow() const override {
        const int shown = view_->FirstSelectedRow();
        return shown < 0 ? -1 : shown_->ListedRow(shown);
    }

private:
    ResultListModel* model_;
    ResultListView* view_;
    RowFilterModel* shown_;
};

MainDialog::MainDialog(const std::string& startFolder, DirectoryEnumerator* directories, const WindowStart& start,
                       QWidget* parent)
    : QDialog(parent),
      datSession_(new DatSession(&settings_, this)),
      directories_(directories != nullptr ? directories : &posixDirectories_),
      model_(new ResultListModel(this)),
      list_(new ResultListView(this)),
      filter_(new RowFilterModel(model_, this)),
      pathBox_(new QLineEdit(this)),
      chooseButton_(new QPushButton(tr("Select"), this)),
      filterBox_(new QLineEdit(this)),
      statusBar_(new ListStatusBar(this)),
      countTimer_(new QTimer(this)),
      workerSink_(new QueuedRowSink(model_, this)),
      listSink_(std::make_unique<ListSink>(model_, list_, filter_)),
      navigator_(
          state_, [this] { ScanCurrentFolder(); }, [this](std::string_view name) { SelectFolderRow(name); }) {
    SetUpWindow();
    SetUpControls(start);
    SetUpCounts();
    SetUpCommands();
    PlaceWindow();

    connect(datSession_, &DatSession::Arrived, this, &MainDialog::OnDatsLoaded);
    connect(datSession_, &DatSession::Progress, statusBar_, &ListStatusBar::ShowDatsLoading);
    connect(datSession_, &DatSession::Changed, this, &MainDialog::UpdateDatsDialog);
    datSession_->Start(start.datFiles, start.droppedDats);

    // The first listing runs once the window shows, its progress over it.
    state_.CurrentFolder = startFolder;
    startFolder_ = startFolder;
    startDrop_ = start.drop;
    pathBox_->setText(PathToText(startFolder));
    pathBox_->setFocus(Qt::OtherFocusReason);
}

void MainDialog::SetUpWindow() {
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(QString::fromUtf8(version::kWindowTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    // Never so small that the button leaves the window.
    setMinimumSize(units.Size(314, 90));
    firstSize_ = units.Size(470, 313);
    firstPathBox_ = units.Rect(4, 25, 273, 14);
    // Keys are looked at before any control of this window sees them.
    qApp->installEventFilter(this);
}

// The path box, the list with its columns, the button, the check box and
// the filter box, at the first layout's places.
void MainDialog::SetUpControls(const WindowStart& start) {
    const DialogUnits units(font());
    pathBox_->setObjectName(QStringLiteral("pathBox"));
    pathBox_->setGeometry(firstPathBox_);
    pathBox_->setMaxLength(32767);
    pathBox_->installEventFilter(this);

    list_->setObjectName(QStringLiteral("resultList"));
    list_->setModel(filter_);
    list_->SetUpColumns();
    list_->SetUserWidths(settings_.ColumnWidths());
    list_->setGeometry(units.Rect(0, 47, 470, 266));
    connect(list_, &ResultListView::ColumnWidthChosen, this,
            [this](int column, int width) { settings_.SetColumnWidth(column, width); });
    new ColumnMenu(list_, &settings_, this);
    connect(list_, &ResultListView::DoubleClicked, this, &MainDialog::OnResultListDoubleClick);
    connect(list_, &QWidget::customContextMenuRequested, this, &MainDialog::ShowContextMenu);

    chooseButton_->setObjectName(QStringLiteral("chooseButton"));
    chooseButton_->setGeometry(units.Rect(281, 25, 29, 15));
    chooseButton_->setAutoDefault(false);
    chooseButton_->setDefault(false);
    connect(chooseButton_, &QPushButton::clicked, this, &MainDialog::OnChooseFolderButton);

    subfolders_ = new SubfoldersCheckBox(this);
    subfolders_->setGeometry(units.Rect(314, 26, 152, 13));
    // Its text whole in any language; and a window narrowed gives way with
    // the path box first, so the button and the check box stay in it.
    subfolders_->resize(std::max(subfolders_->width(), subfolders_->sizeHint().width()), subfolders_->height());
    const int buttonGap = chooseButton_->x() - firstPathBox_.right();
    const int boxGap = subfolders_->x() - chooseButton_->geometry().right();
    setMinimumWidth(std::max(minimumWidth(), firstPathBox_.x() + kSmallestPathBox - 1 + buttonGap + chooseButton_->width() - 1 +
                                                 boxGap + subfolders_->width() + firstPathBox_.x()));
    if (start.includeSubfolders) subfolders_->setChecked(*start.includeSubfolders);
    connect(subfolders_, &QCheckBox::toggled, this, [this] {
        statusBar_->SetBelow(subfolders_->isChecked());
        Refresh();
    });

    // The filter box sits in the band above the path box.
    filterBox_->setObjectName(QStringLiteral("filterBox"));
    filterBox_->setGeometry(units.Rect(4, 7, 273, 14));
    filterBox_->setPlaceholderText(tr("Filter (Ctrl+F)"));
    filterBox_->setClearButtonEnabled(true);
    connect(filterBox_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->SetFilterText(text);
        UpdateCounts();
    });

    setTabOrder(pathBox_, list_);
    setTabOrder(list_, chooseButton_);
    setTabOrder(chooseButton_, filterBox_);
}

// Counts are made once per turn of the event loop, however many rows came
// in it; the selected row's path as the selection changes.
void MainDialog::SetUpCounts() {
    countTimer_->setSingleShot(true);
    countTimer_->setInterval(0);
    connect(countTimer_, &QTimer::timeout, this, &MainDialog::UpdateCounts);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(filter_, signal, countTimer_, qOverload<>(&QTimer::start));
    }
    connect(filter_, &QAbstractItemModel::modelReset, countTimer_, qOverload<>(&QTimer::start));
    connect(filter_, &QAbstractItemModel::layoutChanged, countTimer_, qOverload<>(&QTimer::start));
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &MainDialog::UpdateSelectedPath);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, &MainDialog::UpdateSelectedPath);
    connect(statusBar_, &ListStatusBar::DatsClicked, this, &MainDialog::ShowDatsDialog);
}

// The window's commands: in the list's popup menu and on their keys.
void MainDialog::SetUpCommands() {
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &MainDialog::ShowAbout);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        filterBox_->setFocus(Qt::ShortcutFocusReason);
        filterBox_->selectAll();
    });
    auto command = [this](const QString& text, const QKeySequence& keys, auto slot) {
        auto* action = new QAction(text, this);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, slot);
        addAction(action);
        return action;
    };
    copyAction_ = command(tr("Copy"), QKeySequence::Copy, &MainDialog::CopySelectedRows);
    copyAction_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    removeAction(copyAction_);
    list_->addAction(copyAction_);  // Ctrl+C in the boxes copies their text
    copyPathAction_ = command(tr("Copy path"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C), &MainDialog::CopySelectedPaths);
    openFolderAction_ = command(tr("Open containing folder"), QKeySequence(Qt::CTRL | Qt::Key_E), &MainDialog::OpenContainingFolder);
    saveListAction_ = command(tr("Save list as…"), QKeySequence::Save, &MainDialog::SaveList);
    missingGamesAction_ = command(tr("Missing games…"), QKeySequence(Qt::CTRL | Qt::Key_M), &MainDialog::ShowMissingGames);
    // Alt+Return reaches it through FilterKey, which takes every Enter.
    detailsAction_ = command(tr("Details…"), QKeySequence(Qt::ALT | Qt::Key_Return), &MainDialog::ShowDetails);
    // F5 (and Ctrl+R) list the folder again; Ctrl+Q quits.
    refreshAction_ = command(tr("List again"), QKeySequence::Refresh, &MainDialog::Refresh);
    refreshAction_->setShortcuts({QKeySequence::Refresh, QKeySequence(Qt::CTRL | Qt::Key_R)});
    command(tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &QWidget::close);
    datsAction_ = command(tr("DATs…"), QKeySequence(Qt::CTRL | Qt::Key_D), &MainDialog::ShowDatsDialog);
}

// Where the window was, or on a first run about two thirds of the screen
// (never under the first layout's size), centred.
void MainDialog::PlaceWindow() {
    if (!restoreGeometry(settings_.Geometry())) {
        resize(firstSize_);
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            resize(std::max(firstSize_.width(), area.width() * 2 / 3), std::max(firstSize_.height(), area.height() * 2 / 3));
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }
    LayOut();
}

void MainDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (firstListingAsked_) return;
    firstListingAsked_ = true;
    QTimer::singleShot(0, this, &MainDialog::ListFirst);
}

void MainDialog::ListFirst() {
    if (startDrop_.empty() || DropPaths(startDrop_) == 0) navigator_.Start(startFolder_);
    startDrop_.clear();
    firstListingDone_ = true;
}

MainDialog::~MainDialog() {
    qApp->removeEventFilter(this);
    if (chooser_) chooser_->close();
}

void MainDialog::RunInBackground(ProgressDialog::Work work) {
    ProgressDialog dialog(this);
    activeProgressDialog_ = &dialog;
    // Closed by the window manager, the dialog closes the window with it.
    connect(&dialog, &ProgressDialog::CloseRequested, this, [this] { closeWhenIdle_ = true; });
    dialog.Run(std::move(work));
    workerSink_->Flush();
    activeProgressDialog_ = nullptr;
    // The keyboard comes back to the window once the progress has shown.
    if (dialog.WasShown()) activateWindow();
    // A stopped listing stays stopped until the user lists again.
    stoppedAfter_.reset();
    if (Cancelled(dialog.CancelRequested)) stoppedAfter_ = {dialog.EntriesDone(), dialog.EntriesInAll()};
    if (pendingDats_ && !closeWhenIdle_) {
        // DATs that came in during the work are taken now.
        DatLoad load = std::move(*pendingDats_);
        pendingDats_.reset();
        QTimer::singleShot(0, this, [this, load] { OnDatsLoaded(load); });
    }
    if (pendingChoice_) {
        // The chooser answered while the work ran: its answer is taken now.
        const std::optional<std::string> chosen = *pendingChoice_;
        pendingChoice_.reset();
        QTimer::singleShot(0, this, [this, chosen] { OnFolderChosen(chosen); });
    }
    if (closeWhenIdle_) QTimer::singleShot(0, this, &QWidget::close);
}

// What each file row keeps for DATs read after it: with DATs on the way,
// the SHA-1 they confirm matches with too.
DigestKeeping MainDialog::KeepForDats() const {
    return datSession_->Loading() ? DigestKeeping::kWithSha1 : DigestKeeping::kWithoutSha1;
}

void MainDialog::ScanCurrentFolder() {
    const bool below = subfolders_->isChecked();
    statusBar_->SetBelow(below);
    listedBelow_ = below;
    pathProblem_.clear();
    state_.KeepDigests = KeepForDats();
    statusBar_->ShowListing();
    RunInBackground([this, below](const CancelFlag& cancel, ScanProgress& progress) {
        if (!below) {
            ScanWorker(state_, *directories_, *workerSink_, cancel, &progress, {}, AnalysisPool::MachineSize());
            return;
        }
        // The whole tree: its files named by their path below the folder,
        // no folder rows but "..".
        state_.ListedFolder = state_.CurrentFolder;
        workerSink_->DeleteAllRows();
        if (state_.CurrentFolder.find('/') != std::string::npos) workerSink_->AppendRow(MakeParentRow());
        TreeWalk walk;
        walk.dats = state_.Dats;
        walk.keep = state_.KeepDigests;
        walk.jobs = AnalysisPool::MachineSize();
        walk.cancel = &cancel;
        walk.progress = &progress;
        WalkTree(state_.CurrentFolder.empty() ? "/" : state_.CurrentFolder, "", *workerSink_, walk);
    });
    state_.PathBoxText = state_.ListedFolder;
    lastDrop_.clear();
    withoutHeader_ = 0;
    ShowPathBoxText();
    AfterListing();
}

// A new listing shows its top-left corner and its counts.
void MainDialog::AfterListing() {
    FitColumns();
    list_->scrollToTop();
    list_->horizontalScrollBar()->setValue(0);
    TallyFound();
    UpdateCounts();
    UpdateSelectedPath();
}

void MainDialog::TallyFound() {
    gamesFound_.clear();
    romsFound_.clear();
    if (dats_ != nullptr) {
        const DatTally tally = TallyListedRows();
        gamesFound_ = tally.FoundGames();
        romsFound_ = tally.FoundRoms();
    }
    UpdateDatsDialog();
}

DatTally MainDialog::TallyListedRows() const {
    DatTally tally(*dats_);
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->CellBytes(row, 1) == "File") {
            tally.Row(model_->CellBytes(row, 0), model_->DatRoms(row));
        }
    }
    return tally;
}

void MainDialog::UpdateCounts() {
    countTimer_->stop();
    // Rows coming in during work are not counted: the status bar says the
    // work runs until its rows are whole.
    if (Busy()) return;
    // What the rows cannot say of themselves: a listing stopped, a folder
    // that is not there.
    QString note;
    if (!pathProblem_.isEmpty()) {
        note = pathProblem_ + QStringLiteral(" — ") + tr("the list shows %1").arg(PathToText(state_.ListedFolder));
    } else if (stoppedAfter_) {
        const auto [done, inAll] = *stoppedAfter_;
        const auto count = [](std::uint64_t n) { return static_cast<int>(std::min<std::uint64_t>(n, INT_MAX)); };
        note = inAll > 0 ? tr("Listing stopped after %1 of %Ln entries (F5 lists again)", nullptr, count(inAll))
                               .arg(QLocale().toString(static_cast<qulonglong>(done)))
                         : tr("Listing stopped after %Ln entries (F5 lists again)", nullptr, count(done));
    } else if (lastDrop_.empty() && !state_.ListedFolder.empty()) {
        struct stat st {};
        const std::string& listed = state_.ListedFolder;
        if (::stat(listed.c_str(), &st) != 0) {
            note = tr("No such folder: %1").arg(PathToText(listed));
        } else if (!S_ISDIR(st.st_mode)) {
            note = tr("Not a folder: %1").arg(PathToText(listed));
        }
    }
    statusBar_->ShowCounts(*filter_, *model_, dats_.get(), gamesFound_, withoutHeader_, note);
}

void MainDialog::UpdateSelectedPath() {
    const int row = listSink_->FirstSelectedRow();
    if (row < 0) {
        statusBar_->ShowSelectedPath({});
        return;
    }
    statusBar_->ShowSelectedPath(PathToText(RowPath(state_.ListedFolder, model_->CellBytes(row, 0))));
}

void MainDialog::ShowPathBoxText() { pathBox_->setText(PathToText(state_.PathBoxText)); }

void MainDialog::FitColumns() { list_->FitColumns(width() / 2); }

void MainDialog::SelectFolderRow(std::string_view name) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->CellBytes(row, 1) == "Folder" && model_->CellBytes(row, 0) == name) {
            const QModelIndex index = filter_->mapFromSource(model_->index(row, 0));
            if (!index.isValid()) return;
            list_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list_->scrollTo(index);
            return;
        }
    }
}

void MainDialog::OnPathBoxKillFocus() {
    if (Busy()) return;  // the work's own dialog took the focus
    const std::string typed = TextToPath(pathBox_->text());
    const std::string folder = ExpandHome(typed);
    // A mistyped folder does not clear the listing nor become the folder
    // remembered: the box keeps the text to mend, the status bar says why.
    if (!folder.empty() && folder != state_.ListedFolder) {
        struct stat st {};
        const bool there = ::stat(folder.c_str(), &st) == 0;
        const int error = errno;
        if (!there || !S_ISDIR(st.st_mode)) {
            if (there) {
                pathProblem_ = tr("Not a folder: %1").arg(PathToText(folder));
            } else if (error == ENOENT) {
                pathProblem_ = tr("No such folder: %1").arg(PathToText(folder));
            } else {
                pathProblem_ = tr("Cannot open %1: %2").arg(PathToText(folder), QString::fromLocal8Bit(std::strerror(error)));
            }
            UpdateCounts();
            return;
        }
    }
    pathProblem_.clear();
    if (folder != typed) pathBox_->setText(PathToText(folder));
    navigator_.OnPathBoxKillFocus(folder);
}

void MainDialog::OnResultListDoubleClick() {
    if (Busy()) return;
    navigator_.OnResultListDoubleClick(*listSink_);
}

void MainDialog::OnChooseFolderButton() {
    if (chooser_) {
        // One chooser at a time: a further click brings it back to the front.
        chooser_->show();
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    // The chooser has no owner: the window stays usable while it is open,
    // and its answer is compared with the listed folder when it comes.
    const std::string& at = state_.ListedFolder.empty() ? state_.CurrentFolder : state_.ListedFolder;
    const QByteArray atBytes(at.empty() ? "/" : at.data(), at.empty() ? 1 : static_cast<qsizetype>(at.size()));
    auto* chooser = new QFileDialog(nullptr, QString(), QFile::decodeName(atBytes));
    chooser_ = chooser;
    chooser->setObjectName(QStringLiteral("folderChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::NonModal);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    chooser->setWindowIcon(windowIcon());
    connect(chooser, &QFileDialog::finished, this, [this, chooser](int result) {
        std::optional<std::string> chosen;
        if (result == QDialog::Accepted && !chooser->selectedFiles().isEmpty()) {
            // Qt's chooser shows only names that are valid UTF-8, so the
            // text it gives encodes back to the folder's own bytes.
            const QByteArray bytes = QFile::encodeName(chooser->selectedFiles().first());
            chosen = std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        }
        // Taken once the chooser has closed, so that the listing does not run
        // inside the chooser's own closing and the window gets its keys back.
        QTimer::singleShot(0, this, [this, chosen] { OnFolderChosen(chosen); });
    });
    chooser->show();
}

void MainDialog::OnFolderChosen(const std::optional<std::string>& chosen) {
    if (Busy()) {
        pendingChoice_ = chosen;
        return;
    }
    navigator_.OnChooseFolderButton(chosen);
    // Back from the chooser, the keys go to the list (Alt+Up goes up).
    activateWindow();
    list_->setFocus(Qt::OtherFocusReason);
}

std::unique_ptr<QMenu> MainDialog::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(tr("Context menu"), this);
    menu->setObjectName(QStringLiteral("contextMenu"));
    for (const MenuItem& item : kContextMenuItems) {
        QAction* action = menu->addAction(tr(item.text));
        action->setData(item.command);
        action->setEnabled(false);
    }
    menu->addSeparator();
    const bool selected = listSink_->FirstSelectedRow() >= 0;
    copyAction_->setEnabled(selected);
    copyPathAction_->setEnabled(selected);
    openFolderAction_->setEnabled(selected);
    const int first = listSink_->FirstSelectedRow();
    detailsAction_->setEnabled(first >= 0 && model_->CellBytes(first, 1) == "File");
    missingGamesAction_->setEnabled(dats_ != nullptr && !dats_->Dats().empty());
    menu->addActions({detailsAction_, copyAction_, copyPathAction_, openFolderAction_, saveListAction_, missingGamesAction_,
                      datsAction_});
    return menu;
}

void MainDialog::ShowContextMenu() {
    if (Busy()) return;
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    menu->exec(QCursor::pos());
    // Their keys work whatever the menu showed.
    for (QAction* action : {copyAction_, copyPathAction_, openFolderAction_, missingGamesAction_, detailsAction_}) {
        action->setEnabled(true);
    }
}

void MainDialog::ShowAbout() {
    if (Busy()) return;
    // What leaving the path box starts is finished before the about box
    // takes the focus.
    if (pathBox_->hasFocus()) OnPathBoxKillFocus();
    AboutDialog about(this);
    about.exec();
}

std::vector<int> MainDialog::SelectedListedRows() const {
    std::vector<int> shown;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) shown.push_back(index.row());
    std::sort(shown.begin(), shown.end());
    std::vector<int> rows;
    for (int row : shown) rows.push_back(filter_->ListedRow(row));
    return rows;
}

std::vector<int> MainDialog::ShownListedRows() const {
    std::vector<int> rows;
    rows.reserve(static_cast<std::size_t>(filter_->rowCount()));
    for (int row = 0; row < filter_->rowCount(); ++row) rows.push_back(filter_->ListedRow(row));
    return rows;
}

std::vector<int> MainDialog::ExportedRows(std::vector<int> rows) const {
    // A listing with subfolders: its ".." row only leads up, and the report
    // tool's -r prints no such row.
    if (listedBelow_) {
        std::erase_if(rows, [this](int row) { return model_->CellBytes(row, 0) == ".." && model_->CellBytes(row, 1) == "Folder"; });
    }
    return rows;
}

void MainDialog::CopySelectedRows() {
    if (Busy()) return;
    const std::vector<int> rows = ExportedRows(SelectedListedRows());
    if (rows.empty()) return;
    const std::string text = RowsAsReport(*model_, rows, ReportFormat::kTsv);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

void MainDialog::CopySelectedPaths() {
    if (Busy()) return;
    QStringList paths;
    for (int row : SelectedListedRows()) paths << PathToText(RowPath(state_.ListedFolder, model_->CellBytes(row, 0)));
    if (paths.isEmpty()) return;
    QGuiApplication::clipboard()->setText(paths.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

void MainDialog::OpenContainingFolder() {
    if (Busy()) return;
    const int row = listSink_->FirstSelectedRow();
    if (row >= 0) ShowContainingFolder(this, RowPath(state_.ListedFolder, model_->CellBytes(row, 0)));
}

void MainDialog::SaveList() {
    if (Busy()) return;
    SaveListAs(this, *model_, ExportedRows(ShownListedRows()), ListFileName(state_.ListedFolder));
}

void MainDialog::Refresh() {
    if (Busy()) return;
    navigator_.Refresh();
}

void MainDialog::ShowDetails() {
    if (Busy()) return;
    const int row = listSink_->FirstSelectedRow();
    if (row < 0 || model_->CellBytes(row, 1) != "File") return;
    ShowHeaderDetails(this, RowPath(state_.ListedFolder, model_->CellBytes(row, 0)));
}

void MainDialog::ShowMissingGames() {
    if (Busy() || dats_ == nullptr || dats_->Dats().empty()) return;
    std::vector<DatTally::Game> games = TallyListedRows().Games();
    std::erase_if(games, [](const DatTally::Game& game) { return game.Complete(); });
    auto* dialog = new MissingGamesDialog(dats_, std::move(games), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
}

int MainDialog::DropPaths(const std::vector<std::string>& paths) {
    if (Busy() || paths.empty()) return 0;
    int recognised = 0;
    int withoutHeader = 0;
    state_.KeepDigests = KeepForDats();
    statusBar_->ShowListing();
    RunInBackground([this, &paths, &recognised, &withoutHeader](const CancelFlag& cancel, ScanProgress& progress) {
        recognised = HandleDroppedFiles(state_, *workerSink_, paths, &cancel, &progress, {}, &withoutHeader);
    });
    withoutHeader_ = withoutHeader;
    if (recognised > 0) {
        listedBelow_ = false;
        lastDrop_ = paths;
        ShowPathBoxText();
        AfterListing();
        if (filter_->rowCount() > 1) list_->scrollTo(filter_->index(1, 0));
    } else {
        UpdateCounts();
    }
    return recognised;
}

void MainDialog::LoadDats(const std::vector<std::string>& paths) { datSession_->Add(paths, false); }

bool MainDialog::DatsLoading() const { return datSession_->Loading(); }

void MainDialog::OnDatsLoaded(const DatLoad& load) {
    if (Busy()) {
        pendingDats_ = load;
        return;
    }
    TakeDats(load);
    FillDatColumn();
}

// The rows shown keep their order, selection and place: only their DAT
// column changes, told from what each row keeps of its image; an image is
// read again only where that does not tell.
void MainDialog::FillDatColumn() {
    std::vector<ListedImage> images;
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->CellBytes(row, 1) != "File") continue;
        images.push_back({row, std::string(model_->CellBytes(row, 0)), std::string(model_->CellBytes(row, kCartCodeColumn)),
                          model_->DigestsOf(row)});
    }
    if (dats_ == nullptr) {
        std::vector<std::pair<int, DatVerdict>> cleared;
        for (const ListedImage& image : images) cleared.emplace_back(image.row, DatVerdict{});
        model_->SetDatVerdicts(cleared);
    } else {
        std::vector<ListedImage> unread;
        const auto take = [this](std::vector<JudgedRow>& judged) {
            std::vector<std::pair<int, DatVerdict>> verdicts;
            verdicts.reserve(judged.size());
            for (JudgedRow& one : judged) verdicts.emplace_back(one.row, std::move(one.verdict));
            model_->SetDatVerdicts(verdicts);
        };
        std::vector<JudgedRow> judged = JudgeFromDigests(images, *dats_, &unread);
        // Those still to be read say nothing until they are: a stop leaves
        // them empty, never with another index's answer.
        for (const ListedImage& image : unread) judged.push_back({image.row, DatVerdict{}});
        take(judged);
        if (!unread.empty()) {
            std::vector<JudgedRow> read;
            const std::shared_ptr<const DatIndex> dats = dats_;
            const std::string listed = lastDrop_.empty() ? state_.ListedFolder : std::string();
            const auto stopped = stoppedAfter_;
            RunInBackground([&](const CancelFlag& cancel, ScanProgress& progress) {
                // The few images read again keep their SHA-1 too, for the next DAT.
                read = JudgeByReading(listed, unread, *dats, DigestKeeping::kWithSha1, cancel, &progress);
            });
            if (!stoppedAfter_) stoppedAfter_ = stopped;  // a listing stopped before stays stopped
            take(read);
        }
    }
    // The DAT column's texts came after the listing fitted the columns.
    list_->FitColumn(static_cast<int>(kDatColumn), width() / 2);
    TallyFound();
    UpdateCounts();
}

void MainDialog::TakeDats(const DatLoad& load) {
    dats_ = datSession_->Take(load);
    state_.Dats = dats_.get();
    model_->ShowDatColumn(dats_ != nullptr);
    statusBar_->ShowDats(dats_.get(), load.refused, load.problems);
}

void MainDialog::ShowDatsDialog() {
    if (Busy()) return;
    if (!datsDialog_) {
        datsDialog_ = new DatsDialog(this);
        datsDialog_->setAttribute(Qt::WA_DeleteOnClose);
        connect(datsDialog_, &DatsDialog::AddFiles, this, [this](const std::vector<std::string>& files) {
            QStringList already;
            for (const std::string& file : datSession_->Add(files, true)) already << PathToText(file);
            datsDialog_->ShowMessage(already.isEmpty() ? QString()
                                                       : tr("Already loaded, not read again: %1").arg(already.join(QStringLiteral(", "))));
            UpdateDatsDialog();
        });
        connect(datsDialog_, &DatsDialog::RemoveFiles, this, [this](const std::vector<std::string>& sources) {
            datSession_->Remove(sources);
            UpdateDatsDialog();
        });
        UpdateDatsDialog();
    }
    datsDialog_->show();
    datsDialog_->raise();
    datsDialog_->activateWindow();
}

void MainDialog::UpdateDatsDialog() {
    if (datsDialog_) datsDialog_->SetLines(datSession_->Lines(dats_.get(), gamesFound_, romsFound_));
}

int MainDialog::DropUrls(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    std::vector<std::string> datFiles;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        // The path's own bytes, whatever their encoding.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        std::string path(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        (IsDatName(path) ? datFiles : paths).push_back(std::move(path));
    }
    // The rows shown are made again to fill the DAT column once the DATs
    // are read.
    if (!Busy()) LoadDroppedDats(datFiles);
    return DropPaths(paths);
}

void MainDialog::LoadDroppedDats(const std::vector<std::string>& paths) { datSession_->Add(paths, true); }

int MainDialog::PathBoxWidth(int firstWidth, int firstWindowWidth, int width) {
    return std::max(kSmallestPathBox, firstWidth + width - firstWindowWidth);
}

// The first layout is kept at the first size; a wider window gives its
// extra width to the path box and the filter box, the button staying at the
// path box's right; the list fills the rest above the status bar.
void MainDialog::LayOut() {
    const int bar = statusBar_->sizeHint().height();
    statusBar_->setGeometry(0, height() - bar, width(), bar);
    list_->setGeometry(ListGeometry(list_->geometry(), QSize(width(), height() - bar)));
    const int boxWidth = PathBoxWidth(firstPathBox_.width(), firstSize_.width(), width());
    const int gap = chooseButton_->geometry().left() - pathBox_->geometry().right();
    pathBox_->resize(boxWidth, pathBox_->height());
    chooseButton_->move(pathBox_->geometry().right() + gap, chooseButton_->y());
    subfolders_->move(chooseButton_->geometry().right() + gap, subfolders_->y());
    filterBox_->resize(boxWidth, filterBox_->height());
}

QRect MainDialog::ListGeometry(const QRect& current, const QSize& client) {
    const int left = current.left();
    const int top = current.top();
    return QRect(left, top, std::max(0, client.width() - 2 * left), std::max(0, client.height() - left - top));
}

// Keys for this window's controls: Enter takes the typed folder in the path
// box and enters the selected folder row in the list; Backspace and Alt+Up in
// the list go up. Enter and Escape never reach the dialog, which would close.
bool MainDialog::FilterKey(QObject* watched, QKeyEvent* key) {
    const bool inList = watched == list_ || watched == list_->viewport();
    if (watched == filterBox_ && (IsEnter(key) || key->key() == Qt::Key_Escape)) {
        // Escape clears the filter; either key gives the list the focus.
        if (key->key() == Qt::Key_Escape) filterBox_->clear();
        list_->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    if (IsEnter(key) && inList && key->modifiers() == Qt::AltModifier) {
        ShowDetails();
        return true;
    }
    if (IsEnter(key)) {
        if (watched == pathBox_) {
            OnPathBoxKillFocus();
        } else if (inList) {
            OnResultListDoubleClick();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) return true;
    if (inList && key->text() == QLatin1String("/")) {
        filterBox_->setFocus(Qt::ShortcutFocusReason);
        filterBox_->selectAll();
        return true;
    }
    if (inList && ((key->key() == Qt::Key_Backspace && key->modifiers() == Qt::NoModifier) ||
                   (key->key() == Qt::Key_Up && key->modifiers() == Qt::AltModifier))) {
        navigator_.GoUp();
        return true;
    }
    return false;
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || widget->window() != this) return QDialog::eventFilter(watched, event);
    if (Busy() && IsUserInput(event->type())) {
        // The window takes no input while work runs; Escape stops the work.
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            activeProgressDialog_->OnCancelButton();
        }
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress && FilterKey(watched, static_cast<QKeyEvent*>(event))) return true;
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key) || key->key() == Qt::Key_Escape) return true;
    }
    if (watched == pathBox_ && event->type() == QEvent::FocusOut &&
        static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
        OnPathBoxKillFocus();
    }
    return QDialog::eventFilter(watched, event);
}

void MainDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    LayOut();
}

void MainDialog::dragEnterEvent(QDragEnterEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainDialog::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void MainDialog::dropEvent(QDropEvent* event) {
    if (!event->mimeData()->hasUrls()) return;
    event->acceptProposedAction();
    const QList<QUrl> urls = event->mimeData()->urls();
    // The drop's source waits for this handler: the work starts once it has
    // returned.
    QTimer::singleShot(0, this, [this, urls] { DropUrls(urls); });
}

// Only the close command ends the window: Escape and the dialog's own reject
// do nothing.
void MainDialog::reject() {}

void MainDialog::SaveSettings() {
    settings_.SetGeometry(saveGeometry());
    settings_.SetLastFolder(state_.ListedFolder.empty() ? state_.CurrentFolder : state_.ListedFolder);
}

void MainDialog::closeEvent(QCloseEvent* event) {
    if (Busy()) {
        // Closing stops the work; the window closes once it has stopped.
        activeProgressDialog_->OnCancelButton();
        closeWhenIdle_ = true;
        event->ignore();
        return;
    }
    SaveSettings();
    if (chooser_) chooser_->close();
    done(QDialog::Rejected);
    event->accept();
}

}  // namespace tavrel
