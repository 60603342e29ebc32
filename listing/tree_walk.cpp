#include "listing/tree_walk.h"

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "listing/analysis_pool.h"
#include "listing/directory_enumeration.h"
#include "listing/folder_state.h"

namespace tavrel {

void PrefixSink::AppendRow(const RowView& row) {
    if (row.cells[1] != "File") return out_.AppendRow(row);
    RowView named = row;
    const std::string name = prefix_ + std::string(row.cells[0]);
    named.cells[0] = name;
    out_.AppendRow(named);
}

namespace {

// A folder's rows in a tree: file rows only, named by their path below the
// top folder; the folder rows say where to go next.
class TreeSink : public PrefixSink {
public:
    using PrefixSink::PrefixSink;
    void AppendRow(const RowView& row) override {
        if (row.cells[1] != "Folder") return PrefixSink::AppendRow(row);
        if (row.cells[0] != "..") folders.emplace_back(row.cells[0]);
    }

    std::vector<std::string> folders;
};

// Lists the open folder `folder`, named `shown`, its file rows named
// `prefix`; returns the names of its folders.
std::vector<std::string> ListOpenFolder(int folder, const std::string& shown, const std::string& prefix, RowSink& sink,
                                        const TreeWalk& walk, AnalysisPool& pool) {
    OpenFolderEnumerator directories(folder);
    FolderState state;
    state.CurrentFolder = shown;
    state.Dats = walk.dats;
    state.KeepDigests = walk.keep;
    static const CancelFlag never{0};
    TreeSink tree(sink, prefix);
    ScanWorker(state, directories, tree, walk.cancel != nullptr ? *walk.cancel : never, walk.progress,
               walk.cannotExamine, walk.jobs, &pool);
    return std::move(tree.folders);
}

}  // namespace

void WalkTree(const std::string& top, const std::string& prefix, RowSink& sink, const TreeWalk& walk) {
    const auto cannotRead = [&](const std::string& folder, int error) {
        if (walk.cannotReadFolder) walk.cannotReadFolder(folder, error);
    };
    const auto stopped = [&] { return walk.cancel != nullptr && Cancelled(*walk.cancel); };
    const auto below = [&](const std::string& relative) { return relative.empty() ? prefix : prefix + relative + "/"; };
    // How many entries a tree holds is known only once it is walked.
    if (walk.progress != nullptr) walk.progress->OpenEnded();
    // One pool of workers for the whole walk.
    AnalysisPool pool(walk.jobs > 1 ? walk.jobs : 0);
    std::set<std::pair<dev_t, ino_t>> seen;
    // The path below `top` of the folder being listed, one name a frame:
    // each frame keeps only where its part of the path ends, so that memory
    // grows with the depth, not with its square.
    std::string relative;
    struct Frame {
        std::size_t end;  // of its path in `relative`
        dev_t device;
        ino_t inode;
        std::vector<std::string> folders;
        std::size_t next = 0;
    };
    std::vector<Frame> frames;
    int current = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st {};
    if (current < 0 || ::fstat(current, &st) != 0) {
        cannotRead(top, errno);
        if (current >= 0) ::close(current);
        return;
    }
    seen.insert({st.st_dev, st.st_ino});
    frames.push_back({0, st.st_dev, st.st_ino, ListOpenFolder(current, top, below(""), sink, walk, pool)});
    // Back up to the folder of the frame on top: through "..", or, when that
    // is no longer it (a folder reached through a link, or moved), down
    // again from the top.
    const auto up = [&]() -> int {
        const Frame& parent = frames.back();
        int folder = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat seenHere {};
        if (folder >= 0 && ::fstat(folder, &seenHere) == 0 && seenHere.st_dev == parent.device &&
            seenHere.st_ino == parent.inode) {
            return folder;
        }
        if (folder >= 0) ::close(folder);
        folder = ::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::size_t from = 0;
        while (folder >= 0 && from < parent.end) {
            std::size_t slash = relative.find('/', from);
            if (slash == std::string::npos || slash > parent.end) slash = parent.end;
            const int below = ::openat(folder, relative.substr(from, slash - from).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = below;
            from = slash + 1;
        }
        return folder;
    };
    while (!frames.empty() && !stopped()) {
        Frame& frame = frames.back();
        relative.resize(frame.end);
        if (frame.next == frame.folders.size()) {
            frames.pop_back();
            if (frames.empty()) break;
            relative.resize(frames.back().end);
            const int parent = up();
            ::close(current);
            current = parent;
            if (current < 0) {
                cannotRead(JoinFolderPath(top, relative), errno);
                return;
            }
            continue;
        }
        const std::string name = std::move(frame.folders[frame.next++]);
        if (!relative.empty()) relative += '/';
        relative += name;
        const std::string shown = JoinFolderPath(top, relative);
        const int child = ::openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (child < 0 || ::fstat(child, &st) != 0) {
            cannotRead(shown, errno);
            if (child >= 0) ::close(child);
            continue;
        }
        if (!seen.insert({st.st_dev, st.st_ino}).second) {
            ::close(child);
            continue;
        }
        std::vector<std::string> folders = ListOpenFolder(child, shown, below(relative), sink, walk, pool);
        ::close(current);
        current = child;
        frames.push_back({relative.size(), st.st_dev, st.st_ino, std::move(folders)});
    }
    if (current >= 0) ::close(current);
}

}  // namespace tavrel
