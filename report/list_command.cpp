#include "report/list_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "analysis/diagnostics.h"
#include "analysis/read_only_file.h"
#include "analysis/rom_layout.h"
#include "collections/archive_reader.h"
#include "collections/dat_index.h"
#include "listing/directory_enumeration.h"
#include "listing/dropped_files.h"
#include "listing/scan_worker.h"
#include "listing/tree_walk.h"

namespace tavrel {

namespace {

class ReportSink : public RowSink {
public:
    explicit ReportSink(ReportWriter& writer) : writer_(writer) {}
    // Each listing starts on its own; what was written stays written.
    void DeleteAllRows() override {}
    void AppendRow(const RowView& row) override { writer_.WriteRow(row); }
    std::string CellText(int, int) const override { return {}; }
    int FirstSelectedRow() const override { return -1; }

private:
    ReportWriter& writer_;
};

// What could not be examined is named, like ls does, and makes the exit
// status 1; the rows that could be made are all written.
ProblemReporter NameProblems(bool& complete) {
    return [&complete](const std::string& where, const std::string& reason) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrel-report: %s: cannot examine: %s\n", QuoteName(where).c_str(), reason.c_str());
        complete = false;
    };
}

// "PATH/" for a path as given, or "" when names stay as they are.
std::string NamePrefix(const std::string& path, const ListingSetup& setup) {
    if (!setup.pathsInNames) return {};
    return path.empty() || path.back() == '/' ? path : path + "/";
}

bool ListFolder(const std::string& given, RowSink& sink, const ListingSetup& setup) {
    // A relative folder is listed as the window lists it, ".." row and all:
    // the folder text then holds a '/', as the window's absolute one does.
    const std::string folder = !given.empty() && given.find('/') == std::string::npos ? given + "/" : given;
    if (folder.size() > kFolderTextLimit) {
        std::fprintf(stderr, "tavrel-report: %s: folder text longer than %zu bytes\n", QuoteName(folder).c_str(),
                     kFolderTextLimit);
        return false;
    }
    PosixDirectoryEnumerator directories;
    if (!directories.Open(folder.empty() ? "/" : folder)) {
        std::fprintf(stderr, "tavrel-report: %s: cannot read folder: %s\n", QuoteName(folder).c_str(),
                     std::strerror(errno));
        return false;
    }
    FolderState state;
    state.CurrentFolder = folder;
    state.Dats = setup.dats;
    CancelFlag never{0};
    bool complete = true;
    PrefixSink named(sink, NamePrefix(given, setup));
    ScanWorker(state, directories, named, never, nullptr, NameProblems(complete), setup.jobs);
    return complete;
}

// Every folder below `top`, each listed as a folder is; a folder that
// cannot be read is named and the rest listed.
bool ListTree(const std::string& top, RowSink& sink, const ListingSetup& setup) {
    bool complete = true;
    TreeWalk walk;
    walk.dats = setup.dats;
    walk.jobs = setup.jobs;
    walk.cannotExamine = NameProblems(complete);
    walk.cannotReadFolder = [&complete](const std::string& folder, int error) {
        std::fflush(stdout);
        std::fprintf(stderr, "tavrel-report: %s: cannot read folder: %s\n", QuoteName(folder).c_str(),
                     std::strerror(error));
        complete = false;
    };
    WalkTree(top, NamePrefix(top, setup), sink, walk);
    return complete;
}

}  // namespace

bool ListPath(const std::string& path, RowSink& sink, const ListingSetup& setup) {
    if (path.empty()) return ListFolder(path, sink, setup);  // the empty folder text names the root
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        std::fprintf(stderr, "tavrel-report: %s: %s\n", QuoteName(path).c_str(), std::strerror(errno));
        return false;
    }
    if (S_ISDIR(st.st_mode)) return setup.recursive ? ListTree(path, sink, setup) : ListFolder(path, sink, setup);
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "tavrel-report: %s: not a regular file or folder\n", QuoteName(path).c_str());
        return false;
    }
    ReadOnlyFile probe(path.c_str());
    if (!probe.IsOpen()) {
        std::fprintf(stderr, "tavrel-report: %s: cannot read: %s\n", QuoteName(path).c_str(),
                     std::strerror(probe.OpenError()));
        return false;
    }
    // A file named here that holds no cartridge header is said to, so that
    // a typo in the system text is not met with silence.
    RomHeader header{};
    if (!LooksLikeArchive(probe) && !IsSplitZipPart(path) && LocateRomHeader(probe, &header) == kLayoutNone) {
        std::fflush(stdout);
        std::fprintf(stderr,
                     "tavrel-report: %s: no cartridge header: \"SEGA\" not found at 0x100 in any of the six layouts "
                     "(--explain shows what stands there)\n",
                     QuoteName(path).c_str());
        return true;
    }
    FolderState state;
    state.Dats = setup.dats;
    bool complete = true;
    HandleDroppedFiles(state, sink, {path}, nullptr, nullptr, NameProblems(complete));
    return complete;
}

int ReportRows(const std::vector<std::string>& paths, ReportFormat format, const ListingSetup& setup) {
    ReportWriter writer(stdout, format, setup.dats != nullptr ? kColumnCount : kListColumnCount);
    ReportSink sink(writer);
    writer.Begin();
    int status = 0;
    for (const std::string& path : paths) {
        if (!ListPath(path, sink, setup)) status = 1;
    }
    writer.End();
    return status;
}

}  // namespace tavrel
