// The report-style result list: full-row selection of several rows, no
// sorting, a first column whose width the user cannot change, tooltips for
// cells whose text does not fit, and a double click anywhere in the list.
#pragma once

#include <QTreeView>

namespace tavrel {

class ResultListView : public QTreeView {
    Q_OBJECT
public:
    explicit ResultListView(QWidget* parent = nullptr);

    // Sets the 21 columns' widths and the header's behaviour; call after
    // setting the model.
    void SetUpColumns();
    // The first selected row in list order, -1 when none is selected.
    int FirstSelectedRow() const;

signals:
    void DoubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};

}  // namespace tavrel
