#include "ui/row_filter_model.h"

#include "ui/result_list_model.h"

namespace tavrel {

RowFilterModel::RowFilterModel(ResultListModel* rows, QObject* parent) : QSortFilterProxyModel(parent), rows_(rows) {
    setSourceModel(rows);
    // Rows appended during a listing are filtered as they come; the order is
    // always the listed model's.
    setDynamicSortFilter(true);
}

void RowFilterModel::SetFilterText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    // A tab or line break cannot be in one cell: the folded texts keep cells
    // apart with them, so a needle never spans two cells.
    needle_ = text.toCaseFolded().toStdString();
    invalidateFilter();
}

void RowFilterModel::sort(int column, Qt::SortOrder order) {
    // The listed rows are sorted in place; the shown rows follow the
    // source's layout change.
    rows_->sort(column, order);
}

int RowFilterModel::ListedRow(int shownRow) const {
    const QModelIndex source = mapToSource(index(shownRow, 0));
    return source.isValid() ? source.row() : -1;
}

bool RowFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    if (needle_.empty() || rows_->CellBytes(sourceRow, 1) == "Folder") return true;
    return rows_->SearchText(sourceRow).find(needle_) != std::string_view::npos;
}

}  // namespace tavrel
