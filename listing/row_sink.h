// The result list as the listing code sees it. The window, the report tool
// and the tests each provide one.
#pragma once

#include <string>

#include "listing/result_row.h"

namespace tavrel {

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void DeleteAllRows() = 0;
    // Appends one row with all its cells.
    virtual void AppendRow(const RowView& row) = 0;
    // The text of a cell, whole; "" outside the rows.
    virtual std::string CellText(int row, int column) const = 0;
    // The first selected row in list order, or -1 when none is selected.
    virtual int FirstSelectedRow() const = 0;
};

}  // namespace tavrel
