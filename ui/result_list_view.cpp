#include "ui/result_list_view.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QToolTip>

#include "listing/result_row.h"

namespace tavrel {

ResultListView::ResultListView(QWidget* parent) : QTreeView(parent) {
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setIconSize(QSize(16, 16));
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAcceptDrops(false);  // drops go to the window
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void ResultListView::SetUpColumns() {
    QHeaderView* titles = header();
    titles->setSectionsClickable(false);
    titles->setSectionsMovable(false);
    titles->setSortIndicatorShown(false);
    titles->setStretchLastSection(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titles->setMinimumSectionSize(0);
    for (int column = 0; column < static_cast<int>(kColumnCount); ++column) {
        titles->setSectionResizeMode(column, column == 0 ? QHeaderView::Fixed : QHeaderView::Interactive);
        titles->resizeSection(column, column == 0 ? 200 : 75);
    }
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
