// A whole tree listed: every folder below a top folder, each as a folder is
// listed, the file rows named by their path below the top. The report tool's
// --recursive and the window's "Include subfolders" share it.
#pragma once

#include <functional>
#include <string>

#include "listing/row_sink.h"
#include "listing/scan_progress.h"
#include "listing/scan_worker.h"

namespace tavrel {

class DatIndex;

// File rows passed on with a prefix to their names; other rows as they are.
class PrefixSink : public RowSink {
public:
    PrefixSink(RowSink& out, std::string prefix) : out_(out), prefix_(std::move(prefix)) {}
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override;
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

private:
    RowSink& out_;
    std::string prefix_;
};

struct TreeWalk {
    const DatIndex* dats = nullptr;
    DigestKeeping keep = DigestKeeping::kNone;  // what each file row keeps
    unsigned jobs = 1;
    const CancelFlag* cancel = nullptr;
    ScanProgress* progress = nullptr;
    // Entries that could not be examined, as a listing names them.
    ProblemReporter cannotExamine;
    // A folder that could not be read (its path and the errno); the rest is
    // listed.
    std::function<void(const std::string& folder, int error)> cannotReadFolder;
};

// Lists every folder below `top` (depth first, folders in byte order) into
// `sink`: file rows only, named `prefix` + their path below `top`
// ("sub/set.zip#game.md"); the sink's rows are never deleted. A folder
// reached again through a link is listed once. Each folder is opened
// relative to its parent and only the folder being listed is held open, so
// neither the length of paths nor the descriptor limit bounds the depth;
// the walk keeps one path, and one pool of workers serves every folder. A
// stop is looked at between folders and inside each.
void WalkTree(const std::string& top, const std::string& prefix, RowSink& sink, const TreeWalk& walk);

}  // namespace tavrel
