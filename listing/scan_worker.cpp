#include "listing/scan_worker.h"

#include <cerrno>
#include <cstring>

#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"

namespace tavrel {

bool Cancelled(const CancelFlag& cancel) { return cancel.load(std::memory_order_relaxed) == 1; }

namespace {

// Runs one pass over the folder; `examine` is called for each delivered entry
// until the enumeration ends or a stop is asked for. An entry being examined
// is always finished.
template <typename Examine>
void RunPass(DirectoryEnumerator& directories, const std::string& folder, const CancelFlag& cancel,
             Examine examine) {
    std::unique_ptr<DirectoryPass> pass = directories.Open(folder);
    if (!pass) return;
    DirectoryEntry entry;
    while (pass->Next(&entry)) {
        if (Cancelled(cancel)) return;
        examine(entry);
    }
}

}  // namespace

std::string JoinFolderPath(const std::string& folder, const std::string& name) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    path += name;
    return path;
}

bool AnalyseFile(FolderState& state, const char* path, int* openError) {
    // One open serves the whole analysis, so every column describes the
    // same file.
    const ReadOnlyFile file(path);
    if (openError != nullptr) *openError = file.OpenError();
    std::memset(&state.WorkHeader, 0, sizeof state.WorkHeader);
    const int layout = LocateRomHeader(file, &state.WorkHeader);
    if (layout == kLayoutNone) return false;
    std::memset(&state.WorkRow, 0, sizeof state.WorkRow);
    BuildInfoRow(file, path, layout, state.WorkHeader, &state.WorkRow);
    return true;
}

void ScanWorker(FolderState& state, DirectoryEnumerator& directories, RowSink& sink, const CancelFlag& cancel,
                ScanProgress* progress, const ProblemReporter& cannotExamine) {
    state.ListedFolder = state.CurrentFolder;
    const std::string folder = state.CurrentFolder;
    sink.DeleteAllRows();
    if (folder.find('/') != std::string::npos) sink.AppendRow(MakeParentRow());

    RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry) {
        if (entry.name == "." || entry.name == "..") return;
        if (entry.attributes == kAttrDirectory || entry.attributes == (kAttrDirectory | kAttrReadOnly)) {
            sink.AppendRow(MakeFolderRow(entry.name));
            if (progress != nullptr) progress->EntryDone();
        }
    });

    if (!Cancelled(cancel)) {
        RunPass(directories, folder, cancel, [&](const DirectoryEntry& entry) {
            if (entry.error != 0 && cannotExamine && entry.name != "." && entry.name != "..") {
                cannotExamine(JoinFolderPath(folder, entry.name), entry.error);
            }
            if (entry.attributes != kAttrArchive && entry.attributes != (kAttrArchive | kAttrReadOnly)) return;
            const std::string path = JoinFolderPath(folder, entry.name);
            if (progress != nullptr) progress->Reading(entry.name);
            int openError = 0;
            const bool recognised = AnalyseFile(state, path.c_str(), &openError);
            if (openError != 0 && openError != ENODEV && openError != EISDIR && cannotExamine) {
                cannotExamine(path, openError);
            }
            if (progress != nullptr) progress->EntryDone();
            if (recognised) sink.AppendRow(MakeFileRow(entry.name, state.WorkRow));
        });
    }

    state.PathBoxText = state.ListedFolder;
}

}  // namespace tavrel
