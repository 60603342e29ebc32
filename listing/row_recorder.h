// Rows, problems and diagnostic lines made on a worker thread, kept to be
// passed on later, in the order they were made, on the listing's thread:
// each member's lines and problem stay with its row, whatever thread made
// them and whenever.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "listing/row_sink.h"
#include "listing/scan_worker.h"

namespace tavrel {

class RowRecorder : public RowSink {
public:
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override;
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

    // A reporter that records what it hears.
    ProblemReporter Problems();
    // Diagnostic lines written meanwhile (a capture's text). Those written
    // under the capture active on this thread are taken by each row and
    // problem recorded, so that they stay before it.
    void Diagnostics(std::string text);

    // Passes everything on in the order it was made: diagnostic lines,
    // problems (to `cannotExamine` when given) and rows, up to a stop.
    void Replay(RowSink& sink, const ProblemReporter& cannotExamine, const CancelFlag& cancel) const;

private:
    struct Event {
        enum Kind { kDiagnostics, kProblem, kRow } kind = kRow;
        std::array<std::string, kColumnCount> cells;  // a row's; a problem's path and reason in the first two
        int image = 0;
        std::vector<std::uint32_t> datRoms;
        std::shared_ptr<ImageDigests> digests;
    };
    std::vector<Event> events_;
};

}  // namespace tavrel
