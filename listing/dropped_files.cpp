/*
 * Examines each dropped path as a file in its own right, with the whole path as its row name. Rows
 * go through a wrapper that deletes the old rows only when the first new row arrives. A drop that
 * recognises nothing therefore leaves both the list and the folder state as they were.
 */
#include "listing/dropped_files.h"

namespace tavrel {

namespace {

// Passes rows on, taking the old rows away just before the first one.
class ReplacingSink : public RowSink {
public:
    explicit ReplacingSink(RowSink& sink) : sink_(sink) {}
    void DeleteAllRows() override { sink_.DeleteAllRows(); }
    void AppendRow(const RowView& row) override {
        // The count before the increment is 0 only for the first row, so the old rows are deleted
        // exactly once.
        if (rows_++ == 0) sink_.DeleteAllRows();
        sink_.AppendRow(row);
    }
    std::string CellText(int row, int column) const override { return sink_.CellText(row, column); }
    int FirstSelectedRow() const override { return sink_.FirstSelectedRow(); }
    int Rows() const { return rows_; }

private:
    RowSink& sink_;
    int rows_ = 0;
};

}  // namespace

int HandleDroppedFiles(FolderState& state, RowSink& sink, const std::vector<std::string>& paths,
                       const CancelFlag* cancel, ScanProgress* progress, const ProblemReporter& cannotExamine,
                       int* withoutHeader) {
    ReplacingSink rows(sink);
    if (withoutHeader != nullptr) *withoutHeader = 0;
    if (progress != nullptr) progress->AddToTotal(paths.size());
    for (const std::string& path : paths) {
        if (cancel != nullptr && Cancelled(*cancel)) break;
        if (progress != nullptr) progress->Reading(path);
        int openError = 0;
        const int made = ExamineFile(state, path, path, rows, cannotExamine, cancel, &openError);
        // A path that failed to open is not counted; only one that was read and gave no row is.
        if (withoutHeader != nullptr && made == 0 && openError == 0) ++*withoutHeader;
        if (progress != nullptr) progress->EntryDone();
    }
    if (rows.Rows() > 0) {
        // With ListedFolder empty, Refresh lists CurrentFolder, which is still the folder listed
        // before the drop.
        state.ListedFolder.clear();
        state.PathBoxText.clear();
    }
    return rows.Rows();
}

}  // namespace tavrel
