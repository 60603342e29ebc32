#include "ui/missing_games_dialog.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/report_writer.h"

namespace tavrel {

// The missing roms as a table of texts; sizes sort as numbers.
class MissingGamesModel : public QAbstractTableModel {
public:
    MissingGamesModel(std::vector<std::vector<std::string>> records, QObject* parent)
        : QAbstractTableModel(parent), records_(std::move(records)) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(records_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(kMissingColumnCount);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const std::string& text = Record(index.row())[static_cast<std::size_t>(index.column())];
        if (role == Qt::DisplayRole) return QString::fromStdString(text);
        if (role == Qt::UserRole) {
            if (index.column() == 3) return QVariant::fromValue<qulonglong>(std::stoull(text));
            return QString::fromStdString(text);
        }
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(kMissingColumnCount)) {
            return {};
        }
        return QString::fromLatin1(kMissingColumnTitles[section]);
    }
    const std::vector<std::string>& Record(int row) const { return records_[static_cast<std::size_t>(row)]; }

private:
    std::vector<std::vector<std::string>> records_;
};

MissingGamesDialog::MissingGamesDialog(std::shared_ptr<const DatIndex> dats, std::vector<DatTally::Game> games,
                                       QWidget* parent)
    : QDialog(parent),
      dats_(std::move(dats)),
      games_(std::move(games)),
      model_(new MissingGamesModel(MissingRomRecords(*dats_, games_), this)),
      shown_(new QSortFilterProxyModel(this)),
      table_(new QTableView(this)),
      filter_(new QLineEdit(this)),
      count_(new QLabel(this)),
      save_(new QPushButton(tr("Save as fixdat…"), this)) {
    setObjectName(QStringLiteral("missingGames"));
    setWindowTitle(tr("Missing games"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(760, 440);

    shown_->setSourceModel(model_);
    shown_->setSortRole(Qt::UserRole);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    shown_->setFilterKeyColumn(-1);
    table_->setObjectName(QStringLiteral("missingTable"));
    table_->setModel(shown_);
    // DAT order until a column's title is clicked.
    table_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    table_->horizontalHeader()->setSortIndicatorShown(true);
    table_->setSortingEnabled(true);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setWordWrap(false);
    table_->resizeColumnsToContents();

    filter_->setObjectName(QStringLiteral("missingFilter"));
    filter_->setPlaceholderText(tr("Filter"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        shown_->setFilterFixedString(text);
        count_->setText(tr("%1 of %2 roms of %3 games").arg(shown_->rowCount()).arg(model_->rowCount()).arg(games_.size()));
    });
    count_->setObjectName(QStringLiteral("missingCount"));
    count_->setText(tr("%1 of %2 roms of %3 games").arg(shown_->rowCount()).arg(model_->rowCount()).arg(games_.size()));
    save_->setObjectName(QStringLiteral("saveFixdat"));
    save_->setAutoDefault(false);
    save_->setEnabled(!games_.empty());
    connect(save_, &QPushButton::clicked, this, &MissingGamesDialog::SaveFixdat);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeMissing"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(count_);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(save_);
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    // The table's own Copy would copy one cell: the selected rows are copied
    // whole instead.
    table_->installEventFilter(this);
    auto* find = new QShortcut(QKeySequence::Find, this);
    connect(find, &QShortcut::activated, this, [this] {
        filter_->setFocus(Qt::ShortcutFocusReason);
        filter_->selectAll();
    });
    table_->setFocus();
}

MissingGamesDialog::~MissingGamesDialog() = default;

bool MissingGamesDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        CopySelectedRows();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void MissingGamesDialog::CopySelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.push_back(index.row());
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    if (out == nullptr) return;
    {
        ReportWriter writer(out, ReportFormat::kTsv,
                            std::vector<std::string>(kMissingColumnTitles, kMissingColumnTitles + kMissingColumnCount));
        writer.Begin();
        for (int row : rows) writer.WriteRecord(model_->Record(shown_->mapToSource(shown_->index(row, 0)).row()));
        writer.End();
    }
    std::fclose(out);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(buffer, static_cast<qsizetype>(size)));
    std::free(buffer);
}

void MissingGamesDialog::SaveFixdat() {
    QFileDialog dialog(this, tr("Save as fixdat"));
    dialog.setObjectName(QStringLiteral("saveFixdatDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({tr("Logiqx XML DAT (*.xml *.dat)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    // One fixdat for each DAT: a DAT manager takes one DAT in a file. With
    // several, the others go beside the one chosen, named after their DATs,
    // never over a file already there.
    const QString chosen = dialog.selectedFiles().first();
    const std::vector<std::size_t> dats = DatsWithMissingRoms(games_);
    QStringList failures;
    for (std::size_t i = 0; i < dats.size(); ++i) {
        const QString path = i == 0 ? chosen
                                    : QFileInfo(chosen).dir().filePath(
                                          QString::fromStdString(FixdatFileName(*dats_, dats[i])));
        int failure = 0;
        if (!WriteFixdatFile(QFile::encodeName(path).toStdString(), i == 0, *dats_, dats[i], games_, &failure)) {
            failures << tr("%1 could not be written: %2").arg(path, QString::fromLocal8Bit(std::strerror(failure)));
        }
    }
    if (!failures.isEmpty()) QMessageBox::warning(this, tr("Save as fixdat"), failures.join(QLatin1Char('\n')));
}

}  // namespace tavrel
