/*
 * Shows one row per DatLine and turns the user's choices into AddFiles and RemoveFiles signals,
 * leaving the work to whoever listens. lines_ holds the lines in row order, so a row's index finds
 * its source. SetLines rebuilds the rows and carries the selection and current row over by source.
 * SelectALine keeps some row selected whenever there are rows. Add opens one file chooser at a
 * time, and Remove or the Delete key sends the selected sources.
 */
#include "ui/dats_dialog.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "ui/dialog_units.h"

namespace tavrel {

namespace {

// The state comes second, so that why a DAT is not used shows at any width;
// the file comes last and gives way, elided in its middle.
enum Column { kName, kState, kVersion, kGames, kRoms, kFile, kColumns };

}  // namespace

DatsDialog::DatsDialog(QWidget* parent)
    : QDialog(parent),
      list_(new QTreeWidget(this)),
      note_(new QLabel(this)),
      message_(new QLabel(this)),
      add_(new QPushButton(tr("&Add…"), this)),
      remove_(new QPushButton(tr("&Remove"), this)) {
    setObjectName(QStringLiteral("datsDialog"));
    setWindowTitle(tr("DAT files"));
    setFont(DialogFont());
    list_->setObjectName(QStringLiteral("datList"));
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setTextElideMode(Qt::ElideMiddle);
    // Several lines can be selected, so one Remove takes them all; the event filter below lets
    // Delete do the same.
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setHeaderLabels({tr("Name"), tr("State"), tr("Version"), tr("Games found"), tr("Roms found"), tr("File")});
    list_->header()->setStretchLastSection(true);
    list_->installEventFilter(this);
    message_->setObjectName(QStringLiteral("datMessage"));
    message_->setWordWrap(true);
    message_->hide();
    note_->setWordWrap(true);
    note_->setText(tr("Added and removed DATs are remembered at once. DATs given with --dat or kept in "
                      "~/.local/share/tavrel/dats are loaded again at the next start."));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->addButton(add_, QDialogButtonBox::ActionRole);
    buttons->addButton(remove_, QDialogButtonBox::ActionRole);
    add_->setObjectName(QStringLiteral("addDat"));
    remove_->setObjectName(QStringLiteral("removeDat"));
    // Neither button becomes the default when it has focus, so Enter does not add or remove.
    add_->setAutoDefault(false);
    remove_->setAutoDefault(false);
    // Remove stays off until a line is selected; the selection handler below keeps it in step.
    remove_->setEnabled(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    connect(add_, &QPushButton::clicked, this, &DatsDialog::ChooseFiles);
    connect(remove_, &QPushButton::clicked, this, &DatsDialog::RemoveSelected);
    connect(list_, &QTreeWidget::itemSelectionChanged, this,
            [this] { remove_->setEnabled(!list_->selectedItems().isEmpty()); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addWidget(message_);
    layout->addWidget(note_);
    layout->addWidget(buttons);
    // Sized in dialog units: with a font 6 pixels wide on average and 12 high, 520 by 180 units
    // make 780 by 270 pixels.
    resize(DialogUnits(font()).Size(520, 180));
}

QFileDialog* DatsDialog::Chooser() const { return chooser_; }

void DatsDialog::ShowMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
}

void DatsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Selecting a line and focusing the list on show lets Delete act without a click first.
    SelectALine();
    list_->setFocus();
}

// The line the keys act on is selected whenever none is (on opening, after
// an Add or a Remove), so Delete works at once.
void DatsDialog::SelectALine() {
    if (!list_->selectedItems().isEmpty() || list_->topLevelItemCount() == 0) return;
    // The current line is preferred, so the keyboard position is kept; otherwise the first line is
    // taken.
    QTreeWidgetItem* current = list_->currentItem() != nullptr ? list_->currentItem() : list_->topLevelItem(0);
    list_->setCurrentItem(current, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DatsDialog::SetLines(const std::vector<DatLine>& lines) {
    std::set<std::string> selected;
    // The selection is noted by source before lines_ is replaced, because row indexes still point
    // into the old lines.
    for (QTreeWidgetItem* item : list_->selectedItems()) {
        const int at = list_->indexOfTopLevelItem(item);
        if (at >= 0 && at < static_cast<int>(lines_.size())) selected.insert(lines_[static_cast<std::size_t>(at)].source);
    }
    QTreeWidgetItem* current = list_->currentItem();
    const int currentAt = current != nullptr ? list_->indexOfTopLevelItem(current) : -1;
    const std::string currentSource =
        currentAt >= 0 && currentAt < static_cast<int>(lines_.size()) ? lines_[static_cast<std::size_t>(currentAt)].source : "";
    lines_ = lines;
    list_->clear();
    for (const DatLine& line : lines_) {
        auto* item = new QTreeWidgetItem(QStringList{line.name, line.state, line.version, line.gamesFound, line.romsFound, line.file});
        item->setToolTip(kFile, line.file);
        item->setToolTip(kState, line.stateDetails.isEmpty() ? line.state : line.stateDetails);
        item->setToolTip(kName, line.name);
        list_->addTopLevelItem(item);
        if (selected.count(line.source) > 0) item->setSelected(true);
        if (!currentSource.empty() && line.source == currentSource) {
            // NoUpdate moves the current row back without touching the selection restored just
            // above.
            list_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
        }
    }
    // File is the stretched last column, so only the columns before it are fitted to their
    // contents.
    for (int column = 0; column < kFile; ++column) list_->resizeColumnToContents(column);
    // A long reason gives way too (whole in its tooltip), so that the file
    // keeps a part of the width.
    const int room = std::max(list_->viewport()->width(), width());
    // The state column is cut to two fifths of the room: with 800 pixels it keeps at most 320.
    list_->setColumnWidth(kState, std::min(list_->columnWidth(kState), room * 2 / 5));
    SelectALine();
    remove_->setEnabled(!list_->selectedItems().isEmpty());
}

void DatsDialog::ChooseFiles() {
    // chooser_ is a QPointer that turns null once the chooser closes and deletes itself, so a
    // second Add only raises the open one.
    if (chooser_) {
        chooser_->raise();
        chooser_->activateWindow();
        return;
    }
    QString at;
    // The chooser opens in the folder of the first line's source; paths are bytes, turned to and
    // from QString by the local file name encoding.
    if (!lines_.empty()) at = QFileInfo(QFile::decodeName(QByteArray::fromStdString(lines_.front().source))).absolutePath();
    auto* chooser = new QFileDialog(this, tr("Add DAT files"), at);
    chooser_ = chooser;
    chooser->setObjectName(QStringLiteral("datChooser"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFiles);
    chooser->setOption(QFileDialog::DontUseNativeDialog);
    chooser->setNameFilters({tr("DAT files (*.dat *.xml *.zip)"), tr("All files (*)")});
    connect(chooser, &QFileDialog::filesSelected, this, [this](const QStringList& files) {
        std::vector<std::string> paths;
        for (const QString& file : files) paths.push_back(QFile::encodeName(file).toStdString());
        if (!paths.empty()) emit AddFiles(paths);
    });
    // open() returns at once; the chosen files arrive through filesSelected.
    chooser->open();
}

void DatsDialog::RemoveSelected() {
    std::vector<std::string> sources;
    for (int at = 0; at < list_->topLevelItemCount() && at < static_cast<int>(lines_.size()); ++at) {
        if (!list_->topLevelItem(at)->isSelected()) continue;
        const std::string& source = lines_[static_cast<std::size_t>(at)].source;
        // DATs from one archive share a source, which is sent once.
        if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    }
    if (!sources.empty()) emit RemoveFiles(sources);
}

bool DatsDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        RemoveSelected();
        // The Delete key is consumed here, so the list does not act on it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace tavrel
