/*
 * Worker calls queue rows under the mutex, and each call posts at most one queued Flush. On the
 * window's thread, Flush takes the whole batch, clears the model when asked, and then appends the
 * rows.
 */
#include "ui/queued_row_sink.h"

#include <QMetaObject>

namespace tavrel {

QueuedRowSink::QueuedRowSink(ResultListModel* model, QObject* parent) : QObject(parent), model_(model) {}

void QueuedRowSink::DeleteAllRows() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.clear();
        // Rows queued before the clear are dropped. The flag makes the next Flush empty the model
        // before it appends rows queued after the clear.
        clearPending_ = true;
    }
    ScheduleFlush();
}

void QueuedRowSink::AppendRow(const RowView& row) {
    StoredRow stored = StoredRow::From(row);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pending_.push_back(std::move(stored));
    }
    ScheduleFlush();
}

std::string QueuedRowSink::CellText(int row, int column) const { return std::string(model_->CellBytes(row, column)); }

void QueuedRowSink::ScheduleFlush() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (flushScheduled_) return;
        flushScheduled_ = true;
    }
    QMetaObject::invokeMethod(this, &QueuedRowSink::Flush, Qt::QueuedConnection);
}

void QueuedRowSink::Flush() {
    std::vector<StoredRow> rows;
    bool clear;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        rows.swap(pending_);
        clear = clearPending_;
        clearPending_ = false;
        // This is reset under the same lock as the swap, so a row queued after the swap posts a
        // new Flush.
        flushScheduled_ = false;
    }
    if (clear) model_->DeleteAllRows();
    model_->AppendRows(std::move(rows));
}

}  // namespace tavrel
