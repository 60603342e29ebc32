// Moving between folders: the start folder, a typed path, a double click on a
// folder or ".." row, and a folder chosen in the folder chooser. Every move
// sets CurrentFolder and calls the caller's ScanCurrentFolder.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "listing/folder_state.h"
#include "listing/row_sink.h"

namespace tavrel {

// The folder that holds the executable: its path cut at the last '/'.
// "/opt/tavrel/tavrel" gives "/opt/tavrel"; "/tavrel" gives "" (the root).
std::string StartFolderFor(const std::string& executablePath);

// Ends `listedFolder` at its last '/' and copies the result into `out`.
// Returns 1 when it cut, 0 (leaving the text as it is) when there was no '/'.
int CutLastPathElement(std::string& listedFolder, std::string& out);

class FolderNavigator {
public:
    // `scanCurrentFolder` lists state.CurrentFolder and returns when done.
    FolderNavigator(FolderState& state, std::function<void()> scanCurrentFolder)
        : state_(state), scan_(std::move(scanCurrentFolder)) {}

    void Start(const std::string& executablePath);
    // The path box lost the focus, holding `boxText`.
    void OnPathBoxKillFocus(const std::string& boxText);
    // A double click in the list; acts on the first selected row.
    void OnResultListDoubleClick(const RowSink& list);
    // The folder chooser returned; nullopt when it was cancelled.
    void OnChooseFolderButton(const std::optional<std::string>& chosen);

private:
    void List(const std::string& folder);

    FolderState& state_;
    std::function<void()> scan_;
};

}  // namespace tavrel
