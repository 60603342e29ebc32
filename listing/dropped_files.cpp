#include "listing/dropped_files.h"

namespace tavrel {

int HandleDroppedFiles(FolderState& state, RowSink& sink, const std::vector<std::string>& paths,
                       const CancelFlag* cancel, ScanProgress* progress) {
    int recognised = 0;
    for (const std::string& path : paths) {
        if (cancel != nullptr && Cancelled(*cancel)) break;
        if (progress != nullptr) progress->Reading(path);
        const bool found = AnalyseFile(state, path.c_str());
        if (progress != nullptr) progress->EntryDone();
        if (!found) continue;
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
