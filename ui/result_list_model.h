// The rows of the result list, kept compactly so that 100,000 rows stay
// light; texts are decoded only when a cell is shown.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "listing/result_row.h"

namespace tavrel {

// One row: the 21 cells' bytes one after the other, where each ends, and
// the image index.
struct StoredRow {
    std::string bytes;
    std::array<std::uint32_t, kColumnCount> ends{};
    int image = 0;
    std::vector<std::uint32_t> datRoms;  // the roms of the DATs its image is
    std::shared_ptr<const ImageDigests> digests;  // for DATs read later

    static StoredRow From(const RowView& row);
    std::string_view Cell(std::size_t column) const;
};

class ResultListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Sorts by a column, FileSize as a number and the others as text; the
    // ".." row and the folder rows stay on top in their own groups. Rows that
    // compare equal keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The DAT column is shown only while a DAT is loaded.
    void ShowDatColumn(bool shown);

    // Puts what the DATs say into the DAT column of the given rows, and the
    // digests of an image read again; one change is told for all.
    void SetDatVerdicts(const std::vector<std::pair<int, DatVerdict>>& verdicts);
    std::shared_ptr<const ImageDigests> DigestsOf(int row) const;

    void DeleteAllRows();
    void AppendRows(std::vector<StoredRow>&& rows);
    std::string_view CellBytes(int row, int column) const;
    int ImageOf(int row) const;
    std::span<const std::uint32_t> DatRoms(int row) const;
    // The text a cell shows: decoded, with control characters as visible
    // symbols.
    QString CellText(int row, int column) const;
    const QIcon& RowImage(int index) const { return images_[static_cast<std::size_t>(index)]; }
    // Every cell's text of a row, case-folded, in UTF-8: what a filter looks
    // for. Made when first asked for and kept until the rows change.
    std::string_view SearchText(int row) const;

private:
    std::vector<StoredRow> rows_;
    mutable std::vector<std::string> searchTexts_;  // "" until made; a made one ends with '\n'
    int columns_ = static_cast<int>(kListColumnCount);
    std::array<QIcon, 7> images_;
};

// Column 0 and 1 hold names as the file system gives them; the others hold
// header texts in Shift-JIS (code page 932).
QString DecodeFileName(std::string_view bytes);
QString DecodeHeaderText(std::string_view bytes);
// The text as the list shows it: control characters as their visible
// symbols (so every row keeps to one line) and the characters that stand for
// code page 932's unassigned single bytes as the byte, "<A0>".
QString ShowInvisibles(const QString& text);

}  // namespace tavrel
