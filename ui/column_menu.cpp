/*
 * Lets the user reorder and hide result-list columns through the header's context menu, and keeps
 * those choices in the window settings by title rather than by index. Moving a section or toggling
 * a menu entry calls Remember, which writes the order and the hidden titles. Restore applies them
 * back when the object is built and whenever the model inserts columns. Restore and Reset raise
 * restoring_ while they move sections, so their own moves are not written back mid-way.
 */
#include "ui/column_menu.h"

#include <QHeaderView>
#include <QMenu>

#include "ui/result_list_view.h"
#include "ui/window_settings.h"

namespace tavrel {

ColumnMenu::ColumnMenu(ResultListView* list, WindowSettings* settings, QObject* parent)
    : QObject(parent), list_(list), header_(list->header()), settings_(settings) {
    header_->setObjectName(QStringLiteral("columnTitles"));
    header_->setSectionsMovable(true);
    header_->setFirstSectionMovable(false);
    header_->setContextMenuPolicy(Qt::CustomContextMenu);
    // A fresh menu is built for each request, so its checks follow the current header; the
    // unique_ptr frees it once exec returns.
    connect(header_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        std::unique_ptr<QMenu> menu = Build();
        menu->exec(header_->mapToGlobal(at));
    });
    // Restore and Reset move sections too; without this guard each of their moves would save a
    // half-restored order over the settings.
    connect(header_, &QHeaderView::sectionMoved, this, [this] {
        if (!restoring_) Remember();
    });
    // The DAT column comes with the DATs: it takes its remembered place.
    connect(header_->model(), &QAbstractItemModel::columnsInserted, this, &ColumnMenu::Restore);
    Restore();
}

QString ColumnMenu::TitleOf(int column) const {
    return header_->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Matches by displayed title, so the first column with that title wins, and -1 means no column has
// it now.
int ColumnMenu::ColumnOf(const QString& title) const {
    for (int column = 0; column < header_->count(); ++column) {
        if (TitleOf(column) == title) return column;
    }
    return -1;
}

// Walks the header in visual order, so the entries appear as the columns do on screen, while each
// action keeps its logical column.
std::unique_ptr<QMenu> ColumnMenu::Build() {
    auto menu = std::make_unique<QMenu>(header_);
    menu->setObjectName(QStringLiteral("columnMenu"));
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        QAction* action = menu->addAction(TitleOf(column));
        action->setCheckable(true);
        action->setChecked(!header_->isSectionHidden(column));
        action->setEnabled(column != 0);  // the file's name always shows
        action->setToolTip(header_->model()->headerData(column, Qt::Horizontal, Qt::ToolTipRole).toString());
        connect(action, &QAction::toggled, this, [this, column](bool shown) {
            list_->ShowColumn(column, shown, list_->window()->width() / 2);
            Remember();
        });
    }
    menu->setToolTipsVisible(true);
    menu->addSeparator();
    QAction* reset = menu->addAction(tr("Reset columns"));
    reset->setObjectName(QStringLiteral("resetColumns"));
    connect(reset, &QAction::triggered, this, &ColumnMenu::Reset);
    return menu;
}

// Columns are saved by title so the saved order stays valid when columns come and go.
void ColumnMenu::Remember() {
    QStringList order;
    QStringList hidden;
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        order << TitleOf(column);
        if (header_->isSectionHidden(column)) hidden << TitleOf(column);
    }
    // Columns not shown now (the DAT column without DATs) keep their place.
    QStringList kept = settings_->ColumnOrder();
    for (const QString& title : kept) {
        if (!order.contains(title)) {
            const int before = kept.indexOf(title);
            // A missing title goes back to its old position, clamped to the list's end. Example:
            // kept [A, DAT, B] and shown [A, B] put DAT at min(1, 2) = 1, giving [A, DAT, B].
            order.insert(std::min<qsizetype>(before, order.size()), title);
        }
    }
    for (const QString& title : settings_->HiddenColumns()) {
        if (ColumnOf(title) < 0 && !hidden.contains(title)) hidden << title;
    }
    // When every column sits at its own index, an empty order is stored instead, so the natural
    // order is kept as no order at all; the hidden titles are saved either way.
    bool natural = true;
    for (int column = 0; column < header_->count(); ++column) natural = natural && header_->visualIndex(column) == column;
    settings_->SetColumnOrder(natural ? QStringList() : order);
    settings_->SetHiddenColumns(hidden);
}

void ColumnMenu::Restore() {
    restoring_ = true;
    // Each remembered title present now is moved to the next slot from 1. Titles with no column,
    // and column 0, are skipped, and columns the list does not name end up after those it does.
    int next = 1;  // FileName stays first
    for (const QString& title : settings_->ColumnOrder()) {
        const int column = ColumnOf(title);
        if (column <= 0) continue;
        header_->moveSection(header_->visualIndex(column), next++);
    }
    const QStringList hidden = settings_->HiddenColumns();
    // Starts at column 1, so the file name is never hidden, whatever the settings list.
    for (int column = 1; column < header_->count(); ++column) header_->setSectionHidden(column, hidden.contains(TitleOf(column)));
    restoring_ = false;
}

void ColumnMenu::Reset() {
    restoring_ = true;
    // Ascending order puts column c at slot c only once columns 0 to c-1 are already in place, so
    // the header ends in its natural order.
    for (int column = 0; column < header_->count(); ++column) {
        header_->moveSection(header_->visualIndex(column), column);
        header_->setSectionHidden(column, false);
    }
    restoring_ = false;
    settings_->SetColumnOrder({});
    settings_->SetHiddenColumns({});
    settings_->ClearColumnWidths();
    list_->ClearUserWidths();
    list_->FitColumns(list_->window()->width() / 2);
}

}  // namespace tavrel
