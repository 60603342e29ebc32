/*
 * Records rows, problems and diagnostic text as a list of events, then replays them to a real sink
 * in recording order. The capture text active on the calling thread is stored ahead of each row or
 * problem, so a member's lines replay before it.
 */
#include "listing/row_recorder.h"

#include "analysis/diagnostics.h"

namespace tavrel {

void RowRecorder::Diagnostics(std::string text) {
    // Empty text adds no event.
    if (text.empty()) return;
    Event& event = events_.emplace_back();
    event.kind = Event::kDiagnostics;
    event.cells[0] = std::move(text);
}

void RowRecorder::AppendRow(const RowView& row) {
    Diagnostics(DiagnosticCapture::TakeActive());
    Event& kept = events_.emplace_back();
    // Copied into owned strings, since the views are valid only during this append.
    for (std::size_t i = 0; i < kColumnCount; ++i) kept.cells[i] = row.cells[i];
    kept.image = row.image;
    kept.datRoms.assign(row.datRoms.begin(), row.datRoms.end());
    kept.digests = row.digests;
}

ProblemReporter RowRecorder::Problems() {
    // The reporter keeps `this`, so the recorder must outlive every call to it.
    return [this](const std::string& path, const std::string& reason) {
        Diagnostics(DiagnosticCapture::TakeActive());
        Event& event = events_.emplace_back();
        event.kind = Event::kProblem;
        event.cells[0] = path;
        event.cells[1] = reason;
    };
}

void RowRecorder::Replay(RowSink& sink, const ProblemReporter& cannotExamine, const CancelFlag& cancel) const {
    for (const Event& event : events_) {
        switch (event.kind) {
            case Event::kDiagnostics:
                WriteDiagnosticText(event.cells[0]);
                break;
            case Event::kProblem:
                // A problem is dropped when Replay gets no reporter.
                if (cannotExamine) cannotExamine(event.cells[0], event.cells[1]);
                break;
            case Event::kRow: {
                // A stop is read only before rows and ends the replay there, so later lines and
                // problems are not passed on either.
                if (Cancelled(cancel)) return;
                RowView view;
                for (std::size_t i = 0; i < kColumnCount; ++i) view.cells[i] = event.cells[i];
                view.image = event.image;
                view.datRoms = event.datRoms;
                view.digests = event.digests;
                sink.AppendRow(view);
                break;
            }
        }
    }
}

}  // namespace tavrel
