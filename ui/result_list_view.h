// The report-style result list: full-row selection of several rows, a first
// column whose width the user cannot change and whose names elide in the
// middle, columns that widen to their texts, sorting by a click on a column
// title, tooltips for cells whose text does not fit, and a double click
// anywhere in the list.
#pragma once

#include <QMap>
#include <QTreeView>
#include <array>

namespace tavrel {

class ResultListView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kFirstColumnWidth = 200;
    static constexpr int kColumnWidth = 75;

    explicit ResultListView(QWidget* parent = nullptr);

    // Sets the 21 columns' widths and the header's behaviour; call after
    // setting the model.
    void SetUpColumns();
    // The first selected row in list order, -1 when none is selected.
    int FirstSelectedRow() const;

    // Widths the user dragged; they win over fitted widths from then on.
    void SetUserWidths(const QMap<int, int>& widths);
    const QMap<int, int>& UserWidths() const { return userWidths_; }
    void ClearUserWidths() { userWidths_.clear(); }
    // Makes every column from Type on at least as wide as its longest text
    // among the rows (never under 75 px, at most `cap` px), except the
    // columns the user sized.
    void FitColumns(int cap);
    // The same for one column: one whose texts came later (the DAT
    // column), or one shown again.
    void FitColumn(int column, int cap);
    // Hides or shows a column; one shown again is fitted, and its width
    // is not taken for one the user chose.
    void ShowColumn(int column, bool shown, int cap);

signals:
    void DoubleClicked();
    // The user dragged a column's divider.
    void ColumnWidthChosen(int column, int width);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    // The advance of each printable ASCII character in the list's font.
    std::array<int, 128> AsciiAdvances() const;
    // The width a column's texts need, title included.
    int ContentWidth(int column, const std::array<int, 128>& advance) const;
    void OnSectionResized(int column, int oldWidth, int newWidth);
    void Fit(int column, int cap, const std::array<int, 128>& advance);

    QMap<int, int> userWidths_;
    bool sizing_ = false;  // widths set by the program, not the user
};

}  // namespace tavrel
