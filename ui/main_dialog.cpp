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
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "common/report_writer.h"
#include "ui/about_dialog.h"
#include "ui/dialog_units.h"
#include "ui/progress_dialog.h"
#include "ui/queued_row_sink.h"
#include "ui/result_list_model.h"
#include "ui/result_list_view.h"
#include "ui/version_info.h"

namespace tavrel {

namespace {

std::string EncodePath(const QString& path) {
    const QByteArray bytes = QFile::encodeName(path);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

bool IsSwallowedKey(const QKeyEvent* key) {
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Escape;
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

// The result list as the window's own thread uses it (navigation and drops).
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

MainDialog::MainDialog(const std::string& executablePath, DirectoryEnumerator* directories, QWidget* parent)
    : QDialog(parent),
      directories_(directories != nullptr ? directories : &posixDirectories_),
      model_(new ResultListModel(this)),
      list_(new ResultListView(this)),
      pathBox_(new QLineEdit(this)),
      chooseButton_(new QPushButton(QStringLiteral("選択"), this)),
      workerSink_(new QueuedRowSink(model_, this)),
      listSink_(std::make_unique<ListSink>(model_, list_)),
      navigator_(state_, [this] { ScanCurrentFolder(); }) {
    setFont(DialogFont());
    const DialogUnits units(font());
    setWindowTitle(QString::fromUtf8(version::kWindowTitle));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon(QStringLiteral(":/res/app-icon.png")));
    setSizeGripEnabled(false);
    setAcceptDrops(true);
    resize(units.Size(470, 313));
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }

    pathBox_->setObjectName(QStringLiteral("pathBox"));
    pathBox_->setGeometry(units.Rect(4, 25, 273, 14));
    pathBox_->setMaxLength(32767);
    pathBox_->installEventFilter(this);

    list_->setObjectName(QStringLiteral("resultList"));
    list_->setModel(model_);
    list_->SetUpColumns();
    list_->setGeometry(units.Rect(0, 47, 470, 266));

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

    // Enter and Escape are dropped before any control of this window sees them.
    qApp->installEventFilter(this);

    navigator_.Start(executablePath);
    pathBox_->setFocus(Qt::OtherFocusReason);
}

MainDialog::~MainDialog() { qApp->removeEventFilter(this); }

void MainDialog::ScanCurrentFolder() {
    auto* dialog = new ProgressDialog(this, [this](const CancelFlag& cancel) {
        ScanWorker(state_, *directories_, *workerSink_, cancel);
    });
    activeProgressDialog_ = dialog;
    dialog->exec();
    // The dialog is freed only once the worker thread has ended.
    dialog->WaitForWorker();
    workerSink_->Flush();
    activeProgressDialog_ = nullptr;
    delete dialog;
    state_.PathBoxText = state_.ListedFolder;
    ShowPathBoxText();
}

void MainDialog::ShowPathBoxText() { pathBox_->setText(DecodeFileName(state_.PathBoxText)); }

void MainDialog::OnPathBoxKillFocus() {
    if (activeProgressDialog_ != nullptr) return;  // the scan's own dialog took the focus
    navigator_.OnPathBoxKillFocus(EncodePath(pathBox_->text()));
}

void MainDialog::OnResultListDoubleClick() {
    if (activeProgressDialog_ != nullptr) return;
    navigator_.OnResultListDoubleClick(*listSink_);
}

void MainDialog::OnChooseFolderButton() {
    // The chooser has no owner: the window stays usable while it is open,
    // and its answer is compared with the listed folder when it comes.
    auto* chooser = new QFileDialog(nullptr);
    chooser->setObjectName(QStringLiteral("folderChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setWindowModality(Qt::NonModal);
    chooser->setFileMode(QFileDialog::Directory);
    chooser->setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    QPointer<MainDialog> self(this);
    connect(chooser, &QFileDialog::finished, chooser, [self, chooser](int result) {
        if (!self) return;
        std::optional<std::string> chosen;
        if (result == QDialog::Accepted && !chooser->selectedFiles().isEmpty()) {
            chosen = EncodePath(chooser->selectedFiles().first());
        }
        if (self->activeProgressDialog_ != nullptr) return;
        self->navigator_.OnChooseFolderButton(chosen);
    });
    connect(this, &QObject::destroyed, chooser, &QWidget::close);
    chooser->show();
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
    std::unique_ptr<QMenu> menu = BuildContextMenu();
    menu->exec(QCursor::pos());
}

void MainDialog::ShowAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainDialog::CopySelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return;
    {
        ReportWriter writer(out, ReportFormat::kTsv);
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

int MainDialog::DropUrls(const QList<QUrl>& urls) {
    if (activeProgressDialog_ != nullptr) return 0;
    std::vector<std::string> paths;
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) paths.push_back(EncodePath(url.toLocalFile()));
    }
    const int recognised = HandleDroppedFiles(state_, *listSink_, paths);
    if (recognised > 0) {
        ShowPathBoxText();
        if (model_->rowCount() > 1) list_->scrollTo(model_->index(1, 0));
    }
    return recognised;
}

QRect MainDialog::ListGeometry(const QRect& current, const QSize& client) {
    const int left = current.left();
    const int top = current.top();
    return QRect(left, top, std::max(0, client.width() - 2 * left), std::max(0, client.height() - left - top));
}

bool MainDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this && IsSwallowedKey(static_cast<QKeyEvent*>(event))) {
            return true;
        }
    }
    if (watched == pathBox_ && event->type() == QEvent::FocusOut) OnPathBoxKillFocus();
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
    DropUrls(event->mimeData()->urls());
}

// Only the close command ends the window: Escape and the dialog's own reject
// do nothing.
void MainDialog::reject() {}

}  // namespace tavrel

namespace tavrel {

void MainDialog::closeEvent(QCloseEvent* event) {
    done(QDialog::Rejected);
    event->accept();
}

}  // namespace tavrel
