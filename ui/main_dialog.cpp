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
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <algorithm>
#include <cstdio>

#include "analysis/diagnostics.h"
#include "common/report_writer.h"
#include "listing/analysis_pool.h"
#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "ui/about_dialog.h"
#include "ui/app_icon.h"
#include "ui/dialog_units.h"
#include "ui/path_text.h"
#include "ui/queued_row_sink.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/version_info.h"

namespace tavrel {

namespace {

std::string EncodeName(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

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

// The popup menu's items: text and command id. Nothing carries them out.
struct MenuItem {
    const char* text;
    int command;
};
constexpr MenuItem kContextMenuItems[] = {
    {"ﾘﾈｰﾑ(日本語)", 32773},
    {"ﾘﾈｰﾑ(英語)", 32774},
    {"分割", 32771},
    {"結合", 32772},
};

}  // namespace

// The result list as navigation reads it on the window's own thread.
class MainDialog::ListSink : public RowSink {
public:
    ListSink(ResultListModel* model, ResultListView* view) : model_(model), view_(view) {}
    void DeleteAllRows() override { model_->DeleteAllRows(); }
    void AppendRow(const RowView& row) override {
        std::vector<StoredRow> rows;
        rows.push_back(StoredRow::From(row));
        model_->AppendRows(std::move(rows));
    }
    std::string CellText(int row, int column) const override { return std::string(model_->CellBytes(row, column)); }
    int FirstSelectedRow() const override { return view_->FirstSelectedRow(); }

private:
    ResultListModel* model_;
    ResultListView* view_;
};

MainDialog::MainDialog(const std::string& startFolder, DirectoryEnumerator* directories,
                       const std::vector<std::string>& datFiles, QWidget* parent)
    : QDialog(parent),
      directories_(directories != nullptr ? directories : &posixDirectories_),
      model_(new ResultListModel(this)),
      list_(new ResultListView(this)),
      pathBox_(new QLineEdit(this)),
      chooseButton_(new QPushButton(QStringLiteral("選択"), this)),
      workerSink_(new QueuedRowSink(model_, this)),
      listSink_(std::make_unique<ListSink>(model_, list_)),
      navigator_(
          state_, [this] { ScanCurrentFolder(); }, [this](std::string_view name) { SelectFolderRow(name); }) {
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(QString::fromUtf8(version::kWindowTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(AppIcon());
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    // Never so small that "選択" leaves the window.
    setMinimumSize(units.Size(314, 90));
    if (!restoreGeometry(settings_.Geometry())) {
        resize(units.Size(470, 313));
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - QPoint(width() / 2, height() / 2));
        }
    }

    pathBox_->setObjectName(QStringLiteral("pathBox"));
    pathBox_->setGeometry(units.Rect(4, 25, 273, 14));
    pathBox_->setMaxLength(32767);
    pathBox_->installEventFilter(this);

    list_->setObjectName(QStringLiteral("resultList"));
    list_->setModel(model_);
    list_->SetUpColumns();
    list_->SetUserWidths(settings_.ColumnWidths());
    list_->setGeometry(ListGeometry(units.Rect(0, 47, 470, 266), size()));
    connect(list_, &ResultListView::ColumnWidthChosen, this,
            [this](int column, int width) { settings_.SetColumnWidth(column, width); });

    chooseButton_->setObjectName(QStringLiteral("chooseButton"));
    chooseButton_->setGeometry(units.Rect(281, 25, 29, 15));
    chooseButton_->setAutoDefault(false);
    chooseButton_->setDefault(false);

    setTabOrder(pathBox_, list_);
    setTabOrder(list_, chooseButton_);

    connect(list_, &ResultListView::DoubleClicked, this, &MainDialog::OnResultListDoubleClick);
    connect(list_, &QWidget::customContextMenuRequested, this, &MainDialog::ShowContextMenu);
    connect(chooseButton_, &QPushButton::clicked, this, &MainDialog::OnChooseFolderButton);
    auto* help = new QShortcut(QKeySequence::HelpContents, this);
    connect(help, &QShortcut::activated, this, &MainDialog::ShowAbout);
    auto* copy = new QShortcut(QKeySequence::Copy, list_, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(copy, &QShortcut::activated, this, &MainDialog::CopySelectedRows);

    // Keys are looked at before any control of this window sees them.
    qApp->installEventFilter(this);

    std::vector<std::string> dats = settings_.RememberedDats();
    dats.insert(dats.end(), datFiles.begin(), datFiles.end());
    LoadDats(dats);
    navigator_.Start(startFolder);
    pathBox_->setFocus(Qt::OtherFocusReason);
}

MainDialog::~MainDialog() {
    qApp->removeEventFilter(this);
    if (chooser_) chooser_->close();
}

void MainDialog::RunInBackground(ProgressDialog::Work work) {
    ProgressDialog dialog(this);
    activeProgressDialog_ = &dialog;
    dialog.Run(std::move(work));
    workerSink_->Flush();
    activeProgressDialog_ = nullptr;
    if (pendingChoice_) {
        // The chooser answered while the work ran: its answer is taken now.
        const std::optional<std::string> chosen = *pendingChoice_;
        pendingChoice_.reset();
        QTimer::singleShot(0, this, [this, chosen] { OnFolderChosen(chosen); });
    }
    if (closeWhenIdle_) QTimer::singleShot(0, this, &QWidget::close);
}

void MainDialog::ScanCurrentFolder() {
    RunInBackground([this](const CancelFlag& cancel, ScanProgress& progress) {
        ScanWorker(state_, *directories_, *workerSink_, cancel, &progress, {}, AnalysisPool::MachineSize());
    });
    state_.PathBoxText = state_.ListedFolder;
    ShowPathBoxText();
    FitColumns();
}

void MainDialog::ShowPathBoxText() { pathBox_->setText(PathToText(state_.PathBoxText)); }

void MainDialog::FitColumns() { list_->FitColumns(width() / 2); }

void MainDialog::SelectFolderRow(std::string_view name) {
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->CellBytes(row, 1) == "Folder" && model_->CellBytes(row, 0) == name) {
            const QModelIndex index = model_->index(row, 0);
            list_->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            list_->scrollTo(index);
            return;
        }
    }
}

void MainDialog::OnPathBoxKillFocus() {
    if (Busy()) return;  // the work's own dialog took the focus
    navigator_.OnPathBoxKillFocus(TextToPath(pathBox_->text()));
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
            chosen = EncodeName(chooser->selectedFiles().first());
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
}

std::unique_ptr<QMenu> MainDialog::BuildContextMenu() {
    auto menu = std::make_unique<QMenu>(QStringLiteral("右ﾒﾆｭｰ"), this);
    menu->setObjectName(QStringLiteral("contextMenu"));
    for (const MenuItem& item : kContextMenuItems) {
        QAction* action = menu->addAction(QString::fromUtf8(item.text));
        action->setData(item.command);
    }
    return menu;
}

void MainDialog::ShowContextMenu() {
    if (Busy()) return;
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    menu->exec(QCursor::pos());
}

void MainDialog::ShowAbout() {
    if (Busy()) return;
    // What leaving the path box starts is finished before the about box
    // takes the focus.
    if (pathBox_->hasFocus()) OnPathBoxKillFocus();
    AboutDialog about(this);
    about.exec();
}

void MainDialog::CopySelectedRows() {
    if (Busy()) return;
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return;
    {
        ReportWriter writer(out, ReportFormat::kTsv, static_cast<std::size_t>(model_->columnCount()));
        writer.Begin();
        for (int row : rows) {
            RowView view;
            for (std::size_t column = 0; column < kColumnCount; ++column) {
                view.cells[column] = model_->CellBytes(row, static_cast<int>(column));
            }
            view.image = model_->ImageOf(row);
            writer.WriteRow(view);
        }
        writer.End();
    }
    std::fclose(out);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(buffer, static_cast<qsizetype>(size)));
    std::free(buffer);
}

int MainDialog::DropPaths(const std::vector<std::string>& paths) {
    if (Busy() || paths.empty()) return 0;
    int recognised = 0;
    RunInBackground([this, &paths, &recognised](const CancelFlag& cancel, ScanProgress& progress) {
        recognised = HandleDroppedFiles(state_, *workerSink_, paths, &cancel, &progress);
    });
    if (recognised > 0) {
        ShowPathBoxText();
        FitColumns();
        if (model_->rowCount() > 1) list_->scrollTo(model_->index(1, 0));
    }
    return recognised;
}

int MainDialog::LoadDats(const std::vector<std::string>& paths) {
    int loaded = 0;
    for (const std::string& path : paths) {
        std::string error;
        std::vector<std::string> warnings;
        if (LoadDat(path, dats_, &error, &warnings)) {
            ++loaded;
        } else {
            warnings.push_back(error);
        }
        for (const std::string& warning : warnings) std::fprintf(stderr, "tavrel: %s\n", QuoteName(warning).c_str());
    }
    if (loaded > 0) {
        state_.Dats = &dats_;
        model_->ShowDatColumn(true);
    }
    return loaded;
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
    if (!datFiles.empty() && !Busy()) {
        // A dropped DAT is loaded for this session and the next ones, and
        // the listed folder is listed again to fill the DAT column.
        for (const std::string& path : datFiles) {
            if (LoadDats({path}) > 0) settings_.RememberDat(path);
        }
        if (paths.empty() && !state_.ListedFolder.empty()) {
            state_.CurrentFolder = state_.ListedFolder;
            ScanCurrentFolder();
        }
    }
    return DropPaths(paths);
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
    if (IsEnter(key)) {
        if (watched == pathBox_) {
            OnPathBoxKillFocus();
        } else if (inList) {
            OnResultListDoubleClick();
        }
        return true;
    }
    if (key->key() == Qt::Key_Escape) return true;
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
    if (list_ != nullptr) list_->setGeometry(ListGeometry(list_->geometry(), size()));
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
