// Rows, problems and diagnostic lines made on a worker thread, kept to be
// passed on later, in the order they were made, on the listing's thread.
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
    // The diagnostic lines captured meanwhile.
    std::string diagnostics;

    // Passes everything on: the diagnostic lines, then the problems (to
    // `cannotExamine` when given), then the rows, up to a stop.
    void Replay(RowSink& sink, const ProblemReporter& cannotExamine, const CancelFlag& cancel) const;

private:
    struct Row {
        std::array<std::string, kColumnCount> cells;
        int image = 0;
        std::vector<std::uint32_t> datRoms;
    };
    std::vector<Row> rows_;
    std::vector<std::pair<std::string, std::string>> problems_;
};

}  // namespace tavrel
