// What the result list shows of the listed rows: those whose text contains
// the filter text, case-insensitively, in any column; the ".." row and the
// folder rows always. Sorting is the rows' own (folders on top), so the
// shown rows keep the listed model's order.
#pragma once

#include <QSortFilterProxyModel>
#include <string>

namespace tavrel {

class ResultListModel;

class RowFilterModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit RowFilterModel(ResultListModel* rows, QObject* parent = nullptr);

    void SetFilterText(const QString& text);
    const QString& FilterText() const { return text_; }
    bool Filtering() const { return !needle_.empty(); }

    // Sorts the listed rows themselves; what is shown follows.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The listed row that a shown row is, -1 for none.
    int ListedRow(int shownRow) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    ResultListModel* rows_;
    QString text_;
    std::string needle_;  // case-folded UTF-8
};

}  // namespace tavrel
