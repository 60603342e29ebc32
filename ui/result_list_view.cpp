#include "ui/result_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QAbstractProxyModel>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <algorithm>
#include <array>

#include "listing/result_row.h"
#include "ui/result_list_model.h"

namespace tavrel {

namespace {
// Room around a cell's text: the style's margins on both sides.
constexpr int kCellPadding = 16;

// Every cell as tall as one with the row's icon: with uniform row heights
// the view measures the rows by the columns in sight, and a listing made
// while the first column is scrolled out of sight would get short rows.
class IconHighRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto* view = qobject_cast<const QAbstractItemView*>(parent());
        const int icon = view != nullptr ? view->iconSize().height() : 16;
        size.setHeight(std::max(size.height(), icon + 2));
        return size;
    }
};
}  // namespace

ResultListView::ResultListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(16, 16));
    // A dropped file's full path still shows its file name.
    setTextElideMode(Qt::ElideMiddle);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAcceptDrops(false);  // drops go to the window
    setContextMenuPolicy(Qt::CustomContextMenu);
    setItemDelegate(new IconHighRows(this));
}

void ResultListView::SetUpColumns() {
    QHeaderView* titles = header();
    titles->setSectionsMovable(false);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setMinimumSectionSize(0);
    sizing_ = true;
    for (int column = 0; column < model()->columnCount(); ++column) {
        titles->setSectionResizeMode(column, column == 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
        titles->resizeSection(column, column == 0 ? kFirstColumnWidth : kColumnWidth);
    }
    sizing_ = false;
    // A click on a title sorts by that column, a second click reverses; a
    // new listing starts unsorted, in listed order.
    titles->setSectionsClickable(true);
    titles->setSortIndicatorShown(true);
    titles->setSortIndicator(-1, Qt::AscendingOrder);
    connect(titles, &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        if (column >= 0 && model() != nullptr) model()->sort(column, order);
    });
    connect(model(), &QAbstractItemModel::modelReset, this, [titles] {
        titles->setSortIndicator(-1, Qt::AscendingOrder);
    });
    connect(titles, &QHeaderView::sectionResized, this, &ResultListView::OnSectionResized);
}

void ResultListView::OnSectionResized(int column, int, int newWidth) {
    // A column hidden reads as one resized to 0: no width the user chose.
    if (sizing_ || column == 0 || newWidth == 0 || header()->isSectionHidden(column)) return;
    userWidths_[column] = newWidth;
    emit ColumnWidthChosen(column, newWidth);
}

void ResultListView::SetUserWidths(const QMap<int, int>& widths) {
    sizing_ = true;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        if (it.key() <= 0 || it.key() >= static_cast<int>(kColumnCount)) continue;
        userWidths_[it.key()] = it.value();
        header()->resizeSection(it.key(), it.value());
    }
    sizing_ = false;
}

std::array<int, 128> ResultListView::AsciiAdvances() const {
    std::array<int, 128> advance{};
    for (int c = 0x20; c < 0x7F; ++c) advance[static_cast<std::size_t>(c)] = fontMetrics().horizontalAdvance(QChar(c));
    return advance;
}

int ResultListView::ContentWidth(int column, const std::array<int, 128>& advance) const {
    // Columns fit every listed row, shown through a filter or not.
    const auto* proxy = qobject_cast<const QAbstractProxyModel*>(model());
    const auto* rows = qobject_cast<const ResultListModel*>(proxy != nullptr ? proxy->sourceModel() : model());
    const QFontMetrics metrics = fontMetrics();
    int widest = header()->fontMetrics().horizontalAdvance(
        model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString());
    if (rows == nullptr) return widest + kCellPadding;
    // Plain ASCII texts (nearly all of them) are measured character by
    // character from a table, which is many times faster than laying each
    // text out and differs from it by a pixel of kerning at most; other
    // texts are laid out as the list shows them.
    for (int row = 0; row < rows->rowCount(); ++row) {
        const std::string_view bytes = rows->CellBytes(row, column);
        int width = 0;
        for (unsigned char c : bytes) {
            if (c < 0x20 || c >= 0x7F) {
                width = -1;
                break;
            }
            width += advance[c];
        }
        if (width < 0) width = metrics.horizontalAdvance(rows->CellText(row, column));
        widest = std::max(widest, width);
    }
    return widest + kCellPadding;
}

void ResultListView::FitColumns(int cap) {
    const std::array<int, 128> advance = AsciiAdvances();
    for (int column = 1; column < model()->columnCount(); ++column) Fit(column, cap, advance);
}

void ResultListView::FitColumn(int column, int cap) {
    if (column > 0 && column < model()->columnCount()) Fit(column, cap, AsciiAdvances());
}

void ResultListView::Fit(int column, int cap, const std::array<int, 128>& advance) {
    if (userWidths_.contains(column) || header()->isSectionHidden(column)) return;
    sizing_ = true;
    header()->resizeSection(column, std::max(kColumnWidth, std::min(ContentWidth(column, advance), std::max(kColumnWidth, cap))));
    sizing_ = false;
}

void ResultListView::ShowColumn(int column, bool shown, int cap) {
    // Showing a hidden column gives it back a width; that width is the
    // program's, not one the user chose.
    sizing_ = true;
    header()->setSectionHidden(column, !shown);
    sizing_ = false;
    if (shown) FitColumn(column, cap);
}

int ResultListView::FirstSelectedRow() const {
    if (!selectionModel()) return -1;
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        if (first < 0 || range.top() < first) first = range.top();
    }
    return first;
}

void ResultListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit DoubleClicked();
}

bool ResultListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const QString text = index.data(Qt::DisplayRole).toString();
            int needed = fontMetrics().horizontalAdvance(text) + 8;
            if (index.column() == 0) needed += iconSize().width() + 6;
            if (needed > visualRect(index).width()) {
                QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

}  // namespace tavrel
