// Moving between folders: the start folder, a typed path, a double click (or
// Enter) on a folder or ".." row, going up, and a folder chosen in the folder
// chooser. Every move sets CurrentFolder and calls the caller's
// ScanCurrentFolder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "listing/folder_state.h"
#include "listing/row_sink.h"

namespace tavrel {

// Ends `listedFolder` at its last '/' and copies the result into `out`.
// Returns 1 when it cut, 0 (leaving the text as it is) when there was no '/'.
int CutLastPathElement(std::string& listedFolder, std::string& out);

class FolderNavigator {
public:
    // `scanCurrentFolder` lists state.CurrentFolder and returns when done.
    // `selectFolderRow`, when given, is called after going up with the name
    // of the folder that was left, so that its row can be selected.
    FolderNavigator(FolderState& state, std::function<void()> scanCurrentFolder,
                    std::function<void(std::string_view)> selectFolderRow = {})
        : state_(state), scan_(std::move(scanCurrentFolder)), select_(std::move(selectFolderRow)) {}

    // Lists the start folder; a text over the folder-text limit is refused.
    // Returns whether it listed.
    bool Start(const std::string& folder);
    // The path box lost the focus, or Enter was pressed in it, holding
    // `boxText`.
    void OnPathBoxKillFocus(const std::string& boxText);
    // A double click in the list, or Enter on it; acts on the first selected
    // row.
    void OnResultListDoubleClick(const RowSink& list);
    // Backspace or Alt+Up: up one folder, as the ".." row does; nothing when
    // the listed folder has no '/' (there is no ".." row then).
    void GoUp();
    // F5 or Ctrl+R: the listed folder again, as it is now (after a drop,
    // the folder listed before it).
    void Refresh();
    // The folder chooser returned; nullopt when it was cancelled.
    void OnChooseFolderButton(const std::optional<std::string>& chosen);

private:
    void List(const std::string& folder);
    void Up();

    FolderState& state_;
    std::function<void()> scan_;
    std::function<void(std::string_view)> select_;
};

}  // namespace tavrel
