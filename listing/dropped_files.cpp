#include "listing/dropped_files.h"

#include "analysis/read_only_file.h"
#include "collections/archive_reader.h"
#include "listing/archive_rows.h"

namespace tavrel {

namespace {

// Passes rows on, taking the old rows away just before the first one.
class ReplacingSink : public RowSink {
public:
    explicit ReplacingSink(RowSink& sink) : sink_(sink) {}
    void DeleteAllRows() override { sink_.DeleteAllRows(); }
    void AppendRow(const RowView& row) override {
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
                       const CancelFlag* cancel, ScanProgress* progress, const ProblemReporter& cannotExamine) {
    ReplacingSink rows(sink);
    for (const std::string& path : paths) {
        if (cancel != nullptr && Cancelled(*cancel)) break;
        if (progress != nullptr) progress->Reading(path);
        if (IsArchiveName(path)) {
            const ReadOnlyFile archive(path.c_str());
            if (archive.IsOpen()) AppendArchiveRows(state, archive, path, path, rows, cannotExamine);
        } else if (AnalyseFile(state, path.c_str())) {
            rows.AppendRow(MakeFileRow(path, state.WorkRow, state.WorkDat));
        }
        if (progress != nullptr) progress->EntryDone();
    }
    if (rows.Rows() > 0) {
        state.ListedFolder.clear();
        state.PathBoxText.clear();
    }
    return rows.Rows();
}

}  // namespace tavrel
