/*
 * Every move goes through List, which stores the target in CurrentFolder and runs the scan
 * callback. ScanWorker then sets ListedFolder from it, and later moves read ListedFolder to work
 * out their target.
 */
#include "listing/navigation.h"

namespace tavrel {

int CutLastPathElement(std::string& listedFolder, std::string& out) {
    // Cuts in place: "roms/md/jp" becomes "roms/md" and gives 1; "roms" stays as it is and gives
    // 0.
    const std::size_t slash = listedFolder.rfind('/');
    int cut = 0;
    if (slash != std::string::npos) {
        listedFolder.erase(slash);
        cut = 1;
    }
    out = listedFolder;
    return cut;
}

void FolderNavigator::List(const std::string& folder) {
    state_.CurrentFolder = folder;
    scan_();
}

bool FolderNavigator::Start(const std::string& folder) {
    if (folder.size() > kFolderTextLimit) return false;
    List(folder);
    return true;
}

void FolderNavigator::OnPathBoxKillFocus(const std::string& boxText) {
    if (boxText.size() > kFolderTextLimit) return;  // refused: nothing moves
    state_.PathBoxText = boxText;
    // Leaving the box unchanged, or typing the listed folder again, does not rescan.
    if (boxText == state_.ListedFolder) return;
    List(boxText);
}

void FolderNavigator::Refresh() {
    // After a drop ListedFolder is empty, so CurrentFolder, the folder listed before it, is
    // scanned.
    List(state_.ListedFolder.empty() ? state_.CurrentFolder : state_.ListedFolder);
}

void FolderNavigator::Up() {
    const std::size_t slash = state_.ListedFolder.rfind('/');
    // Taken before the cut: from "roms/md", "md" is selected in the new listing of "roms". With no
    // '/', the same folder is listed again and nothing is selected.
    const std::string left = slash == std::string::npos ? std::string() : state_.ListedFolder.substr(slash + 1);
    std::string folder;
    CutLastPathElement(state_.ListedFolder, folder);
    List(folder);
    if (select_ && !left.empty()) select_(left);
}

void FolderNavigator::OnResultListDoubleClick(const RowSink& list) {
    const int row = list.FirstSelectedRow();
    if (row < 0) return;
    // Only folder rows move; a file row is ignored.
    if (list.CellText(row, 1) != "Folder") return;
    const std::string name = list.CellText(row, 0);
    if (name == "..") {
        Up();
        return;
    }
    const std::string folder = state_.ListedFolder + "/" + name;
    // Checked on the joined text, so a short name can still be refused under a long folder.
    if (folder.size() > kFolderTextLimit) return;  // refused: nothing moves
    List(folder);
}

void FolderNavigator::GoUp() {
    if (state_.ListedFolder.find('/') == std::string::npos) return;
    Up();
}

void FolderNavigator::OnChooseFolderButton(const std::optional<std::string>& chosen) {
    if (!chosen || chosen->size() > kFolderTextLimit) return;
    if (*chosen == state_.ListedFolder) return;
    state_.ListedFolder = *chosen;
    List(state_.ListedFolder);
}

}  // namespace tavrel
