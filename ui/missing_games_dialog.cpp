#include "ui/missing_games_dialog.h"

#include <QAbstractTableModel>
#include <QCollator>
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
#include <QLocale>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>
#include <set>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <malloc.h>

#include "common/report_writer.h"
#include "ui/fixdat_writing.h"
#include "ui/list_commands.h"

namespace tavrel {

// The missing roms as a table of texts, filtered and sorted here rather than
// through a proxy: each keystroke of the filter is one pass over the rows and
// one reset of the view, where a proxy removes the rows one by one (minutes
// for hundreds of thousands). Sizes sort as numbers.
class MissingGamesModel : public QAbstractTableModel {
public:
    MissingGamesModel(std::vector<std::vector<std::string>> records, QObject* parent)
        : QAbstractTableModel(parent), records_(std::move(records)) {
        sorted_.resize(records_.size());
        std::iota(sorted_.begin(), sorted_.end(), 0u);
        shown_ = sorted_;
        // What the filter looks in: each record's cells, case-folded, one
        // after the other in one buffer. ASCII folds to its lower case;
        // other text goes through Qt's folding.
        folded_.reserve(records_.size() * 96);
        ends_.reserve(records_.size());
        std::string all;
        for (const std::vector<std::string>& record : records_) {
            all.clear();
            bool ascii = true;
            for (const std::string& cell : record) {
                for (const char c : cell) {
                    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
                    all.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
                }
                all.push_back('\n');
            }
            folded_ += ascii ? all : QString::fromStdString(all).toCaseFolded().toStdString();
            ends_.push_back(folded_.size());
        }
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(shown_.size());
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(kMissingColumnCount);
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) return {};
        return QString::fromStdString(Record(index.row())[static_cast<std::size_t>(index.column())]);
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
            section >= static_cast<int>(kMissingColumnCount)) {
            return {};
        }
        // In the user's language here; copied and saved as the report writes them.
        return QCoreApplication::translate("MissingGames", kMissingColumnTitles[section]);
    }
    void sort(int column, Qt::SortOrder order) override {
        if (column < 0 || column >= static_cast<int>(kMissingColumnCount)) return;
        const auto c = static_cast<std::size_t>(column);
        if (c <= 2) {
            // Names as people read them, in the user's language: letter
            // case aside, numbers by their value ("Game 9" before "Game
            // 10", "seaQuest" before "Zoop"). One sort key a record.
            // (The C locale's collation is byte order: English's then.)
            QCollator collator(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
            collator.setNumericMode(true);
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            std::vector<QCollatorSortKey> keys;
            keys.reserve(records_.size());
            for (const std::vector<std::string>& record : records_) {
                keys.push_back(collator.sortKey(QString::fromStdString(record[c])));
            }
            std::stable_sort(sorted_.begin(), sorted_.end(),
                             [&](std::uint32_t a, std::uint32_t b) { return keys[a].compare(keys[b]) < 0; });
        } else {
            std::stable_sort(sorted_.begin(), sorted_.end(), [&](std::uint32_t a, std::uint32_t b) {
                const std::string& x = records_[a][c];
                const std::string& y = records_[b][c];
                if (c == 3 && x.size() != y.size()) return x.size() < y.size();  // sizes: digits only
                return x < y;
            });
        }
        if (order == Qt::DescendingOrder) std::reverse(sorted_.begin(), sorted_.end());
        beginResetModel();
        shown_.clear();
        for (std::uint32_t record : sorted_) {
            if (Matches(record)) shown_.push_back(record);
        }
        endResetModel();
    }
    // Narrows the rows to those with `text` in any column, ignoring case.
    void SetFilter(const QString& text) {
        std::string needle = text.toCaseFolded().toStdString();
        const bool narrower = !needle_.empty() && needle.find(needle_) != std::string::npos;
        needle_ = std::move(needle);
        std::vector<std::uint32_t> shown;
        for (std::uint32_t record : narrower ? shown_ : sorted_) {
            if (Matches(record)) shown.push_back(record);
        }
        beginResetModel();
        shown_ = std::move(shown);
        endResetModel();
    }
    const std::vector<std::string>& Record(int row) const { return records_[shown_[static_cast<std::size_t>(row)]]; }
    std::size_t Total() const { return records_.size(); }

private:
    bool Matches(std::uint32_t record) const {
        if (needle_.empty()) return true;
        const std::size_t begin = record == 0 ? 0 : ends_[record - 1];
        return std::string_view(folded_).substr(begin, ends_[record] - begin).find(needle_) != std::string_view::npos;
    }

    std::vector<std::vector<std::string>> records_;
    std::string folded_;                 // every record's cells, case-folded, one after the other
    std::vector<std::size_t> ends_;      // where each record's part of folded_ ends
    std::vector<std::uint32_t> sorted_;   // every record, in the order sorted
    std::vector<std::uint32_t> shown_;    // those the filter keeps, in that order
    std::string needle_;
};

MissingGamesDialog::MissingGamesDialog(std::shared_ptr<const DatIndex> dats, std::vector<DatTally::Game> games,
                                       QWidget* parent)
    : QDialog(parent),
      dats_(std::move(dats)),
      games_(std::move(games)),
      model_(new MissingGamesModel(MissingRomRecords(*dats_, games_), this)),
      table_(new QTableView(this)),
      filter_(new QLineEdit(this)),
      count_(new QLabel(this)),
      save_(new QPushButton(tr("Save as fixdat…"), this)),
      written_(new QLabel(this)) {
    setObjectName(QStringLiteral("missingGames"));
    setWindowTitle(tr("Missing games"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(760, 440);
    // A large DAT's table holds hundreds of MiB in many small blocks; once
    // the dialog and its children are gone, the allocator is asked to hand
    // its free pages back to the system rather than keep them.
    connect(this, &QObject::destroyed, qApp, [] { QTimer::singleShot(0, qApp, [] { ::malloc_trim(0); }); });

    table_->setObjectName(QStringLiteral("missingTable"));
    table_->setModel(model_);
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
    // Rows as the main list shows them: one line each, no grid.
    table_->setShowGrid(false);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->resizeColumnsToContents();

    filter_->setObjectName(QStringLiteral("missingFilter"));
    filter_->setPlaceholderText(tr("Filter"));
    filter_->setClearButtonEnabled(true);
    connect(filter_, &QLineEdit::textChanged, this, [this](const QString& text) {
        model_->SetFilter(text);
        ShowCount();
    });
    count_->setObjectName(QStringLiteral("missingCount"));
    ShowCount();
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
    written_->setObjectName(QStringLiteral("fixdatWritten"));
    written_->setWordWrap(true);
    written_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    written_->hide();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(written_, 1);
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

void MissingGamesDialog::ShowCount() {
    const QLocale locale;
    std::size_t inAll = 0;
    for (const DatInfo& dat : dats_->Dats()) inAll += dat.games;
    count_->setText(tr("%1 of %Ln games missing", nullptr, static_cast<int>(inAll))
                        .arg(locale.toString(static_cast<qulonglong>(games_.size()))) +
                    QStringLiteral(" · ") +
                    tr("%1 of %Ln roms shown", nullptr, static_cast<int>(model_->Total())).arg(locale.toString(model_->rowCount())));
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
        for (int row : rows) writer.WriteRecord(model_->Record(row));
        writer.End();
    }
    std::fclose(out);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(buffer, static_cast<qsizetype>(size)));
    std::free(buffer);
}

void MissingGamesDialog::SaveFixdat() {
    QFileDialog dialog(this, tr("Save as fixdat"), LastSaveFolder());
    dialog.setObjectName(QStringLiteral("saveFixdatDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Whether files are replaced is asked once below, for all of them.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters({tr("Logiqx XML DAT (*.xml *.dat)")});
    dialog.setDefaultSuffix(QStringLiteral("xml"));
    const std::vector<std::size_t> all = DatsWithMissingRoms(games_);
    if (!all.empty()) dialog.selectFile(QString::fromStdString(FixdatFileName(*dats_, all.front())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    RememberSavedFile(dialog.selectedFiles().first());
    // One fixdat for each DAT: a DAT manager takes one DAT in a file. With
    // several, the others go beside the one chosen, named after their DATs.
    const QString chosen = dialog.selectedFiles().first();
    // The games shown: those with a row the filter keeps.
    std::set<std::pair<std::string, std::string>> shown;
    for (int row = 0; row < model_->rowCount(); ++row) {
        const std::vector<std::string>& record = model_->Record(row);
        shown.emplace(record[0], record[1]);
    }
    FixdatJob job;
    job.dats = dats_;
    for (const DatTally::Game& game : games_) {
        if (shown.count({dats_->DisplayName(game.dat), game.Label()}) != 0) job.games.push_back(game);
    }
    job.which = DatsWithMissingRoms(job.games);
    const std::vector<std::string> names = FixdatFileNames(*dats_, job.which);
    QStringList there;
    for (std::size_t i = 0; i < job.which.size(); ++i) {
        const QString path = i == 0 ? chosen : QFileInfo(chosen).dir().filePath(QString::fromStdString(names[i]));
        job.paths.push_back(QFile::encodeName(path).toStdString());
        if (QFileInfo::exists(path)) there << path;
    }
    // Decided before anything is written: all replaced, or none written.
    if (!there.isEmpty()) {
        QMessageBox ask(QMessageBox::Question, tr("Save as fixdat"),
                        tr("%n file(s) of this save are there already. Replace them?", nullptr,
                           static_cast<int>(there.size())),
                        QMessageBox::Yes | QMessageBox::No, this);
        ask.setObjectName(QStringLiteral("replaceFixdats"));
        ask.setInformativeText(there.join(QLatin1Char('\n')));
        ask.setDefaultButton(QMessageBox::No);
        if (ask.exec() != QMessageBox::Yes) {
            written_->setText(tr("Nothing written."));
            written_->show();
            return;
        }
        job.replace = true;
    }
    save_->setEnabled(false);
    written_->setText(tr("Writing %n fixdat(s)…", nullptr, static_cast<int>(job.paths.size())));
    written_->show();
    WriteFixdatsInBackground(std::move(job), this, [this](const FixdatResult& result) {
        save_->setEnabled(!games_.empty());
        QStringList lines;
        if (!result.written.empty()) {
            QStringList files;
            for (const std::string& path : result.written) files << QFile::decodeName(QByteArray::fromStdString(path));
            lines << tr("Wrote %1").arg(files.join(QStringLiteral(", ")));
        }
        QStringList failures;
        for (const auto& [path, error] : result.failed) {
            failures << tr("%1 could not be written: %2")
                            .arg(QFile::decodeName(QByteArray::fromStdString(path)), QString::fromLocal8Bit(std::strerror(error)));
        }
        lines << failures;
        written_->setText(lines.join(QLatin1Char('\n')));
        written_->setToolTip(written_->text());
        if (!failures.isEmpty()) QMessageBox::warning(this, tr("Save as fixdat"), failures.join(QLatin1Char('\n')));
    });
}

}  // namespace tavrel
