#include "listing/row_recorder.h"

#include "analysis/diagnostics.h"

namespace tavrel {

void RowRecorder::AppendRow(const RowView& row) {
    Row& kept = rows_.emplace_back();
    for (std::size_t i = 0; i < kColumnCount; ++i) kept.cells[i] = row.cells[i];
    kept.image = row.image;
    kept.datRoms.assign(row.datRoms.begin(), row.datRoms.end());
}

ProblemReporter RowRecorder::Problems() {
    return [this](const std::string& path, const std::string& reason) { problems_.emplace_back(path, reason); };
}

void RowRecorder::Replay(RowSink& sink, const ProblemReporter& cannotExamine, const CancelFlag& cancel) const {
    WriteDiagnosticText(diagnostics);
    if (cannotExamine) {
        for (const auto& [path, reason] : problems_) cannotExamine(path, reason);
    }
    for (const Row& row : rows_) {
        if (Cancelled(cancel)) return;
        RowView view;
        for (std::size_t i = 0; i < kColumnCount; ++i) view.cells[i] = row.cells[i];
        view.image = row.image;
        view.datRoms = row.datRoms;
        sink.AppendRow(view);
    }
}

}  // namespace tavrel
