#include "listing/dropped_files.h"

#include "listing/scan_worker.h"

namespace tavrel {

int HandleDroppedFiles(FolderState& state, RowSink& sink, const std::vector<std::string>& paths) {
    int recognised = 0;
    for (const std::string& path : paths) {
        if (!AnalyseFile(state, path.c_str())) continue;
        if (++recognised == 1) sink.DeleteAllRows();
        sink.AppendRow(MakeFileRow(path, state.WorkRow));
    }
    if (recognised > 0) {
        state.ListedFolder.clear();
        state.PathBoxText.clear();
    }
    return recognised;
}

}  // namespace tavrel
