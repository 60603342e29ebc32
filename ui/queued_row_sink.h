// The result list as the scan worker's thread sees it: row operations are
// queued and carried out on the window's thread, in order, in batches, so the
// rows appear while the scan runs without making the worker wait.
#pragma once

#include <QObject>
#include <mutex>
#include <vector>

#include "listing/row_sink.h"
#include "ui/result_list_model.h"

namespace tavrel {

class QueuedRowSink : public QObject, public RowSink {
    Q_OBJECT
public:
    explicit QueuedRowSink(ResultListModel* model, QObject* parent = nullptr);

    // Worker side.
    void DeleteAllRows() override;
    void AppendRow(const RowView& row) override;
    // Window side only: reads what the list shows.
    std::string CellText(int row, int column) const override;
    int FirstSelectedRow() const override { return -1; }

    // Window side: carries out everything queued so far.
    void Flush();

private:
    void ScheduleFlush();

    ResultListModel* model_;
    std::mutex mutex_;
    bool clearPending_ = false;
    bool flushScheduled_ = false;
    std::vector<StoredRow> pending_;
};

}  // namespace tavrel
