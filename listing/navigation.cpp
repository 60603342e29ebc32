#include "listing/navigation.h"

namespace tavrel {

std::string StartFolderFor(const std::string& executablePath) {
    const std::size_t slash = executablePath.rfind('/');
    if (slash == std::string::npos) return executablePath;
    return executablePath.substr(0, slash);
}

int CutLastPathElement(std::string& listedFolder, std::string& out) {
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

void FolderNavigator::Start(const std::string& executablePath) {
    const std::string folder = StartFolderFor(executablePath);
    if (folder.size() > kFolderTextLimit) return;
    List(folder);
}

void FolderNavigator::OnPathBoxKillFocus(const std::string& boxText) {
    if (boxText.size() > kFolderTextLimit) return;  // refused: nothing moves
    state_.PathBoxText = boxText;
    if (boxText == state_.ListedFolder) return;
    List(boxText);
}

void FolderNavigator::OnResultListDoubleClick(const RowSink& list) {
    const int row = list.FirstSelectedRow();
    if (row < 0) return;
    if (list.CellText(row, 1) != "Folder") return;
    const std::string name = list.CellText(row, 0);
    std::string folder;
    if (name == "..") {
        CutLastPathElement(state_.ListedFolder, folder);
    } else {
        folder = state_.ListedFolder + "/" + name;
        if (folder.size() > kFolderTextLimit) return;  // refused: nothing moves
    }
    List(folder);
}

void FolderNavigator::OnChooseFolderButton(const std::optional<std::string>& chosen) {
    if (!chosen || chosen->size() > kFolderTextLimit) return;
    if (*chosen == state_.ListedFolder) return;
    state_.ListedFolder = *chosen;
    List(state_.ListedFolder);
}

}  // namespace tavrel
