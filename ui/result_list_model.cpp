/*
 * Keeps the result list's rows as packed byte strings and turns them into Qt table data only when
 * a cell is asked for. Each StoredRow joins its cells' bytes and records where each cell ends, and
 * Cell slices a cell back out. CellText decodes the cell by column and makes control characters
 * visible. AppendRows and DeleteAllRows fill and empty rows_, and SetDatVerdicts rewrites only the
 * DAT column in place. sort reorders rows_ and remaps persistent indexes, while searchTexts_ is a
 * lazy per-row cache that SetDatVerdicts and ShowDatColumn drop and sort permutes with the rows.
 */
#include "ui/result_list_model.h"

#include <QFile>
#include <algorithm>
#include <charconv>
#include <numeric>

#include "common/code_page_932.h"
#include "ui/column_help.h"

namespace tavrel {

StoredRow StoredRow::From(const RowView& row) {
    StoredRow stored;
    std::size_t total = 0;
    // The cells' total size is summed first so that bytes allocates once.
    for (const std::string_view cell : row.cells) total += cell.size();
    stored.bytes.reserve(total);
    for (std::size_t i = 0; i < kColumnCount; ++i) {
        stored.bytes.append(row.cells[i]);
        // ends[i] is the offset one past cell i, so cells "ab", "" and "xyz" give ends 2, 2 and 5.
        stored.ends[i] = static_cast<std::uint32_t>(stored.bytes.size());
    }
    stored.image = row.image;
    stored.datRoms.assign(row.datRoms.begin(), row.datRoms.end());
    stored.digests = row.digests;
    return stored;
}

std::string_view StoredRow::Cell(std::size_t column) const {
    // With ends 2, 2, 5, column 1 begins at 2 and has length 0, which gives an empty cell. The
    // column must be below kColumnCount, and CellBytes checks this for outside callers.
    const std::uint32_t begin = column == 0 ? 0 : ends[column - 1];
    return std::string_view(bytes).substr(begin, ends[column] - begin);
}

QString DecodeFileName(std::string_view bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QString DecodeHeaderText(std::string_view bytes) {
    bool ascii = true;
    // One byte at or above 0x80 sends the whole text through code page 932 decoding. Pure ASCII
    // takes the Latin-1 path, which gives the same characters for those bytes.
    for (unsigned char c : bytes) ascii = ascii && c < 0x80;
    if (ascii) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    const std::u32string text = DecodeCodePage932(bytes);
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size()));
}

QString ShowInvisibles(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+0000 to U+001F map onto U+2400 to U+241F, so a tab (0x09) becomes U+2409.
        if (u < 0x20) {
            shown += QChar(0x2400 + u);  // control pictures: ␉ ␊ ...
        } else if (u == 0x7F) {
            shown += QChar(0x2421);
        } else if (u >= 0x80 && u <= 0x9F) {
            // C1 controls show as two upper-case hex digits, so U+009A becomes "<9A>".
            shown += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0')).toUpper();
        } else if (u >= 0xF8F0 && u <= 0xF8F3) {
            // Code page 932's single bytes 0xA0 and 0xFD to 0xFF.
            static constexpr const char* kBytes[] = {"<A0>", "<FD>", "<FE>", "<FF>"};
            // The range holds four code points, so u - 0xF8F0 is always 0 to 3 and stays within
            // the table.
            shown += QLatin1String(kBytes[u - 0xF8F0]);
        } else {
            shown += c;
        }
    }
    return shown;
}

ResultListModel::ResultListModel(QObject* parent) : QAbstractTableModel(parent) {
    static const char* const kImageFiles[7] = {
        ":/res/row0-up-shadow.png",     ":/res/row1-folder.png", ":/res/row2-cartridge.png",
        ":/res/row3-cartridge-32x.png", ":/res/row4-cartridge-md.png", ":/res/row5-up.png",
        ":/res/row6-cartridge-32x-stripes.png",
    };
    // The seven paths fill the seven icons in order, and a row's image value indexes them in
    // data().
    for (std::size_t i = 0; i < images_.size(); ++i) images_[i] = QIcon(QString::fromLatin1(kImageFiles[i]));
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
    // The table is flat, so a valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : columns_;
}

std::string_view ResultListModel::CellBytes(int row, int column) const {
    // The column is checked against kColumnCount, not columns_, so the DAT cell's bytes stay
    // readable while that column is hidden.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || column < 0 || column >= static_cast<int>(kColumnCount)) {
        return {};
    }
    return rows_[static_cast<std::size_t>(row)].Cell(static_cast<std::size_t>(column));
}

std::span<const std::uint32_t> ResultListModel::DatRoms(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    return rows_[static_cast<std::size_t>(row)].datRoms;
}

std::shared_ptr<const ImageDigests> ResultListModel::DigestsOf(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return rows_[static_cast<std::size_t>(row)].digests;
}

void ResultListModel::SetDatVerdicts(const std::vector<std::pair<int, DatVerdict>>& verdicts) {
    int first = -1;
    int last = -1;
    for (const auto& [row, verdict] : verdicts) {
        if (row < 0 || row >= static_cast<int>(rows_.size())) continue;
        StoredRow& stored = rows_[static_cast<std::size_t>(row)];
        // The DAT column is the last: its bytes end the row's.
        stored.bytes.resize(stored.ends[kDatColumn - 1]);
        stored.bytes += verdict.text;
        stored.ends[kDatColumn] = static_cast<std::uint32_t>(stored.bytes.size());
        stored.datRoms = verdict.roms;
        // An image read again brings digests that tell more (its SHA-1).
        if (verdict.digests) stored.digests = verdict.digests;
        // The lowest and highest rows touched are tracked so that one dataChanged covers them all.
        // Rows 7, 3 and 9 give rows 3 to 9.
        first = first < 0 ? row : std::min(first, row);
        last = std::max(last, row);
    }
    // If no row was in range, nothing is signalled and the search cache is kept.
    if (first < 0) return;
    searchTexts_.clear();
    const int column = static_cast<int>(kDatColumn);
    // While the DAT column is hidden, views have no such column, so no change is signalled.
    if (column < columns_) emit dataChanged(index(first, column), index(last, column), {Qt::DisplayRole});
}

int ResultListModel::ImageOf(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return -1;
    return rows_[static_cast<std::size_t>(row)].image;
}

QString ResultListModel::CellText(int row, int column) const {
    const std::string_view bytes = CellBytes(row, column);
    // DAT verdict text is UTF-8. Columns 0 and 1 are file-system names, and all other columns are
    // header text.
    if (column == static_cast<int>(kDatColumn)) return ShowInvisibles(QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return ShowInvisibles(column < 2 ? DecodeFileName(bytes) : DecodeHeaderText(bytes));
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    switch (role) {
        case Qt::DisplayRole:
            return CellText(index.row(), index.column());
        case Qt::DecorationRole:
            if (index.column() == 0) {
                const int image = ImageOf(index.row());
                // A row whose image is -1 or past the seven icons gets no icon.
                if (image >= 0 && image < static_cast<int>(images_.size())) return images_[static_cast<std::size_t>(image)];
            }
            return {};
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_) return {};
    if (role == Qt::DisplayRole) return QString::fromLatin1(kColumnTitles[section]);
    if (role == Qt::ToolTipRole) return ColumnHelp(section);
    if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::InitialSortOrderRole) return static_cast<int>(Qt::AscendingOrder);
    return {};
}

namespace {

// ".." first, then folders, then files, whatever the order asked for.
int RowGroup(const StoredRow& row) {
    // Only rows whose column 1 reads "Folder" form groups 0 and 1. A ".." row without that type
    // sorts with the files.
    if (row.Cell(1) != "Folder") return 2;
    return row.Cell(0) == ".." ? 0 : 1;
}

std::uint64_t SizeValue(std::string_view text) {
    std::uint64_t value = 0;
    // Parsing stops at the first non-digit, so "42x" gives 42. Text that does not start with a
    // digit leaves the value at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

void ResultListModel::sort(int column, Qt::SortOrder order) {
    // A bad column or fewer than two rows returns early, without any layout signals.
    if (column < 0 || column >= columns_ || rows_.size() < 2) return;
    const std::size_t count = rows_.size();
    std::vector<int> groups(count);
    std::vector<std::uint64_t> numbers;
    std::vector<QString> texts;
    const bool numeric = column == 2;  // FileSize
    // Keys are made once per row, so the comparator never decodes a cell again.
    if (numeric) numbers.resize(count); else texts.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        groups[i] = RowGroup(rows_[i]);
        if (numeric) {
            numbers[i] = SizeValue(rows_[i].Cell(2));
        } else {
            texts[i] = CellText(static_cast<int>(i), column);
        }
    }
    auto less = [&](std::size_t a, std::size_t b) {
        if (numeric) return numbers[a] < numbers[b];
        const int folded = texts[a].compare(texts[b], Qt::CaseInsensitive);
        // A case-insensitive comparison comes first, and the case-sensitive one only breaks ties.
        // Exact duplicates keep their order through stable_sort.
        return folded != 0 ? folded < 0 : texts[a].compare(texts[b], Qt::CaseSensitive) < 0;
    };
    std::vector<std::size_t> sequence(count);
    std::iota(sequence.begin(), sequence.end(), std::size_t{0});
    std::stable_sort(sequence.begin(), sequence.end(), [&](std::size_t a, std::size_t b) {
        if (groups[a] != groups[b]) return groups[a] < groups[b];
        // The order is reversed only inside a group, so a descending sort still puts "..", then
        // folders, then files.
        return order == Qt::AscendingOrder ? less(a, b) : less(b, a);
    });

    // This is emitted before any row moves, so views can record their persistent indexes against
    // the old rows.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<StoredRow> sorted;
    sorted.reserve(count);
    std::vector<int> newRowOf(count);
    for (std::size_t to = 0; to < count; ++to) {
        // newRowOf is the inverse of sequence. With sequence {2, 0, 1}, newRowOf is {1, 2, 0}.
        newRowOf[sequence[to]] = static_cast<int>(to);
        sorted.push_back(std::move(rows_[sequence[to]]));
    }
    rows_.swap(sorted);
    if (!searchTexts_.empty()) {
        // The cache can be shorter than rows_ after AppendRows. It is padded so that indexing by
        // sequence stays in range, and padded entries stay "" (unmade).
        searchTexts_.resize(count);
        std::vector<std::string> texts(count);
        for (std::size_t to = 0; to < count; ++to) texts[to] = std::move(searchTexts_[sequence[to]]);
        searchTexts_.swap(texts);
    }
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    // Each persistent index keeps its column and moves to its row's new position.
    for (const QModelIndex& index : before) after << this->index(newRowOf[static_cast<std::size_t>(index.row())], index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ResultListModel::ShowDatColumn(bool shown) {
    const int columns = static_cast<int>(shown ? kColumnCount : kListColumnCount);
    // When the count is unchanged, there are no signals and the cache is kept.
    if (columns == columns_) return;
    searchTexts_.clear();  // made over the columns shown
    if (columns > columns_) {
        // The DAT column is added or removed at the end, from index columns_ through columns - 1.
        beginInsertColumns(QModelIndex(), columns_, columns - 1);
        columns_ = columns;
        endInsertColumns();
    } else {
        beginRemoveColumns(QModelIndex(), columns, columns_ - 1);
        columns_ = columns;
        endRemoveColumns();
    }
}

std::string_view ResultListModel::SearchText(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return {};
    // The cache grows to cover rows appended since it was last used, and texts already made are
    // kept.
    searchTexts_.resize(rows_.size());
    std::string& text = searchTexts_[static_cast<std::size_t>(row)];
    // A made text always ends with '\n', so an empty entry can only mean not yet made.
    if (!text.empty()) return text;
    const StoredRow& stored = rows_[static_cast<std::size_t>(row)];
    text.reserve(stored.bytes.size() + kColumnCount);
    for (int column = 0; column < columns_; ++column) {
        const std::string_view bytes = stored.Cell(static_cast<std::size_t>(column));
        bool ascii = true;
        for (unsigned char c : bytes) ascii = ascii && c < 0x80;
        if (ascii) {
            // Nearly every cell: folded byte by byte.
            for (char c : bytes) text += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        } else {
            // Non-ASCII cells go through CellText, so the folded text holds the visible symbols
            // that the list shows.
            text += CellText(row, column).toCaseFolded().toStdString();
        }
        text += '\t';
    }
    // The last tab becomes a newline, so cells "a" and "b" give "a\tb\n".
    text.back() = '\n';
    return text;
}

void ResultListModel::DeleteAllRows() {
    beginResetModel();
    rows_.clear();
    // shrink_to_fit hands the memory of a large listing back.
    rows_.shrink_to_fit();
    searchTexts_.clear();
    searchTexts_.shrink_to_fit();
    endResetModel();
}

void ResultListModel::AppendRows(std::vector<StoredRow>&& rows) {
    if (rows.empty()) return;
    const int first = static_cast<int>(rows_.size());
    // With 10 rows present and 3 appended, the new rows are 10 to 12. searchTexts_ is not touched,
    // because SearchText pads it when next called.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(rows.size()) - 1);
    for (StoredRow& row : rows) rows_.push_back(std::move(row));
    endInsertRows();
}

}  // namespace tavrel
